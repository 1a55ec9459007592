#include "mainwindow/roundrectangle.h"

#include <QPainter>

RoundRectangle::RoundRectangle(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void RoundRectangle::setFillColor(const QColor& color)
{
    fill_ = color;
    update();
}

void RoundRectangle::setBorderColor(const QColor& color)
{
    border_ = color;
    update();
}

void RoundRectangle::setOval(int width, int height)
{
    ovalWidth_ = width;
    ovalHeight_ = height;
    update();
}

void RoundRectangle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(fill_);
    // The oval's size is the corner's diameter; the border sits inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ovalWidth_ / 2.0,
                      ovalHeight_ / 2.0);
}
