#pragma once

#include <QColor>
#include <QWidget>

// A filled rectangle with rounded corners and a thin border: the colour swatches
// of the schema list's legend.
class RoundRectangle : public QWidget
{
    Q_OBJECT

public:
    explicit RoundRectangle(QWidget* parent = nullptr);

    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& color);
    QColor borderColor() const { return border_; }
    void setBorderColor(const QColor& color);
    // Width and height of the oval that rounds each corner.
    void setOval(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::white;
    QColor border_ = Qt::black;
    int ovalWidth_ = 5;
    int ovalHeight_ = 5;
};
