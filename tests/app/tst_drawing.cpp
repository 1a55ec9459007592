#include "app/drawing.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QtTest>

namespace {

constexpr QRgb kFill = 0xFF748DB4;
constexpr QRgb kBlack = 0xFF000000;

// A popup cell of w x h painted at (10, 10) on black, text in an unsmoothed font so
// that its pixels carry the exact text colour.
QImage paintCell(int w, int h, const QString& text, bool marker, bool light)
{
    QImage image(w + 20, h + 20, QImage::Format_ARGB32);
    image.fill(kBlack);
    QPainter g(&image);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    g.setFont(font);
    ModuleGlobal::ListboxDrawPopup(g, QRect(10, 10, w, h), text, marker, QColor(kFill), light);
    return image;
}

// The bounds of the pixels of one colour, relative to the cell.
QRect pixelsOf(const QImage& image, QRgb colour)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                bounds |= QRect(x - 10, y - 10, 1, 1);
    return bounds;
}

} // namespace

class TestDrawing : public QObject
{
    Q_OBJECT

private slots:
    void gradient_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("grey");
        QTest::newRow("top row") << 100 << 0 << 201;
        QTest::newRow("middle row") << 100 << 50 << 228;
        QTest::newRow("last row") << 100 << 99 << 254;
        QTest::newRow("truncated, not rounded") << 7 << 3 << 224;
        QTest::newRow("one row") << 1 << 0 << 201;
    }
    void gradient()
    {
        QFETCH(int, height);
        QFETCH(int, row);
        QFETCH(int, grey);
        QImage image(30, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter g(&image);
        ModuleGlobal::DrawWindowBackground(g);
        g.end();
        // The whole row, edge to edge.
        for (int x : {0, 15, 29})
            QCOMPARE(image.pixel(x, row), qRgb(grey, grey, grey));
    }

    void gradientOfNothing()
    {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter g(&image);
        ModuleGlobal::DrawWindowBackground(g, 0, 10);
        ModuleGlobal::DrawWindowBackground(g, 10, 0);
        g.end();
        QCOMPARE(image.pixel(5, 5), QColor(Qt::red).rgb());
    }

    // The pill: one pixel of margin at the top, left and bottom, three at the right,
    // rounded corners.
    void popupGeometry_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("100 x 20") << 100 << 20;
        QTest::newRow("100 x 19") << 100 << 19;
        QTest::newRow("60 x 40") << 60 << 40;
    }
    void popupGeometry()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        const QImage image = paintCell(w, h, QString(), false, false);
        QCOMPARE(pixelsOf(image, kFill), QRect(1, 1, w - 4, h - 2));
        auto at = [&](int x, int y) { return image.pixel(x + 10, y + 10); };
        QCOMPARE(at(1, h / 2), kFill);
        QCOMPARE(at(w - 4, h / 2), kFill);
        QCOMPARE(at(w / 2, 1), kFill);
        QCOMPARE(at(w / 2, h - 2), kFill);
        QCOMPARE(at(1, 1), kBlack);
        QCOMPARE(at(w - 4, h - 2), kBlack);
    }

    void popupText()
    {
        // No marker, dark text: light grey from x = 4, base line at 14.
        QImage image = paintCell(100, 20, QStringLiteral("MH"), false, false);
        QRect text = pixelsOf(image, qRgb(0xC5, 0xC5, 0xC5));
        QVERIFY(text.isValid());
        QVERIFY2(text.left() >= 4 && text.left() <= 6, qPrintable(QString::number(text.left())));
        QCOMPARE(text.bottom(), 13);
        QVERIFY(!pixelsOf(image, qRgb(0xEE, 0xEE, 0xEE)).isValid());

        // Marker and light text: the marker at (4, 6), white text from x = 17.
        image = paintCell(100, 20, QStringLiteral("MH"), true, true);
        text = pixelsOf(image, qRgb(0xFF, 0xFF, 0xFF));
        QVERIFY(text.left() >= 17 && text.left() <= 19);
        QCOMPARE(text.bottom(), 13);
        const QImage& marker = ModuleGlobal::BildPopup();
        QCOMPARE(pixelsOf(image, qRgb(0xEE, 0xEE, 0xEE)).topLeft(), QPoint(4, 6) + QPoint(1, 0));
        QVERIFY(pixelsOf(image, qRgb(0xEE, 0xEE, 0xEE)).right() < 4 + marker.width());
        // The marker's white corner is transparent: the fill shows through.
        QCOMPARE(image.pixel(10 + 4, 10 + 6), kFill);
    }

    void images()
    {
        const QImage& relation = ModuleGlobal::BildRelation();
        const QImage& popup = ModuleGlobal::BildPopup();
        const QImage& icon = ModuleGlobal::AppIcon();
        QVERIFY(!relation.isNull());
        QVERIFY(!popup.isNull());
        QVERIFY(!icon.isNull());
        // Loaded once and kept.
        QCOMPARE(&ModuleGlobal::BildRelation(), &relation);
        QCOMPARE(ModuleGlobal::BildRelation().cacheKey(), relation.cacheKey());
        QCOMPARE(ModuleGlobal::AppIcon().cacheKey(), icon.cacheKey());
        // White is transparent in the marker only.
        QCOMPARE(qAlpha(popup.pixel(0, 0)), 0);
        QCOMPARE(popup.pixel(4, 0), qRgb(0xEE, 0xEE, 0xEE));
        QCOMPARE(qAlpha(icon.pixel(128, 100)), 255);
        // The desktop entry points at the same file on disk.
        const QString source = qEnvironmentVariable("DELVORANT_SOURCE_DIR");
        if (!source.isEmpty())
            QCOMPARE(QImage(source + "/resources/AppIcon.png").size(), icon.size());

        ModuleGlobal::InstallApplicationIcon();
        QVERIFY(!QApplication::windowIcon().isNull());
    }
};

QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
