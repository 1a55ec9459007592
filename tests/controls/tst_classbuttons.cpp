/*
 * Checks the look and the mouse handling of ClassButtons by rendering buttons into images and
 * sending them mouse events directly. Flags such as ButtonAdd select the picture, while enabling
 * and SetAccsessLocked change how it is drawn and whether a press is taken. A press only switches
 * to the pressed face; the release decides by its position whether MouseAction is emitted. Mostly
 * limits rather than exact greys are tested where signs and captions are drawn, and exact values
 * on the bare face.
 */
#include "controls/classbuttons.h"

#include <QtTest>

namespace {

// Renders the button without showing it. The fixed format matters because QImage's comparison
// treats images of different formats as unequal.
QImage face(ClassButtons& button) { return button.grab().toImage().convertToFormat(QImage::Format_RGB32); }

int grey(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

// The darkest grey level inside a rectangle of the image.
int darkest(const QImage& img, const QRect& r)
{
    int level = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            level = std::min(level, qGray(img.pixel(x, y)));
    return level;
}

// sendEvent delivers at once, so the face and the signal count can be checked right after the
// call.
void press(ClassButtons& b, QPoint at = QPoint(10, 10))
{
    QMouseEvent e(QEvent::MouseButtonPress, at, b.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&b, &e);
}

// The position may lie outside the button, as when the mouse is dragged off before it is let go.
void release(ClassButtons& b, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonRelease, at, b.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&b, &e);
}

struct Button : ClassButtons
{
    // The size of the DrawButton image, so that pixel positions mean the same in both.
    Button() { resize(32, 25); }
};

} // namespace

class TestClassButtons : public QObject
{
    Q_OBJECT

private slots:
    // Samples the face along column 15 and at both side edges. The frame keeps its grey of 116 in
    // both states; only the inside gets darker when pressed.
    void faces()
    {
        const QImage normal = ClassButtons::DrawButton(false);
        const QImage pressed = ClassButtons::DrawButton(true);
        QCOMPARE(normal.size(), QSize(32, 25));
        QCOMPARE(normal.pixel(15, 0), qRgb(116, 116, 116));
        QCOMPARE(normal.pixel(15, 1), qRgb(255, 255, 255));
        QCOMPARE(normal.pixel(15, 2), qRgb(224, 224, 224));
        QCOMPARE(normal.pixel(15, 23), qRgb(161, 161, 161));
        QCOMPARE(normal.pixel(15, 24), qRgb(116, 116, 116));
        QCOMPARE(normal.pixel(0, 12), qRgb(116, 116, 116));
        QCOMPARE(normal.pixel(31, 12), qRgb(116, 116, 116));
        QCOMPARE(pressed.pixel(15, 1), qRgb(177, 177, 177));
        QCOMPARE(pressed.pixel(15, 23), qRgb(111, 111, 111));
        QCOMPARE(pressed.pixel(15, 0), qRgb(116, 116, 116));
    }

    void pictures()
    {
        Button add;
        add.ButtonAdd = true;
        QImage img = face(add);
        QCOMPARE(grey(img, 2, 2), 224);
        QVERIFY(grey(img, 16, 12) < 80);           // the plus sign, dark
        // Both points lie in row 5, so a shading that changes from row to row cannot upset the
        // comparison.
        QCOMPARE(grey(img, 16, 5), grey(img, 3, 5)); // above the sign, the bare face
        add.setEnabled(false);
        img = face(add);
        QVERIFY(grey(img, 16, 12) > 120);          // the disabled sign, light
        QVERIFY(darkest(img, QRect(8, 3, 16, 17)) > 120); // no padlock
        add.setEnabled(true);
        QVERIFY(grey(face(add), 16, 12) < 80);

        Button remove;
        remove.ButtonDelete = true;
        img = face(remove);
        QVERIFY(grey(img, 16, 12) < 80);
        QCOMPARE(grey(img, 16, 7), grey(img, 2, 7)); // no upright bar: a minus
    }

    // When several flags are set, one picture wins: Add over Delete, and Duplicate over Drucken.
    // Without any flag the bare face is drawn.
    void precedence()
    {
        Button addOnly;
        addOnly.ButtonAdd = true;
        Button both;
        both.ButtonAdd = true;
        both.ButtonDelete = true;
        QCOMPARE(face(both), face(addOnly));

        Button duplicate;
        duplicate.ButtonDuplicate = true;
        Button printAndDuplicate;
        printAndDuplicate.ButtonDrucken = true;
        printAndDuplicate.ButtonDuplicate = true;
        QCOMPARE(face(printAndDuplicate), face(duplicate));
        Button print;
        print.ButtonDrucken = true;
        // Without this, the comparison above would also pass if both flags drew the same picture.
        QVERIFY(face(print) != face(duplicate));

        Button none;
        QCOMPARE(face(none), ClassButtons::DrawButton(false).convertToFormat(QImage::Format_RGB32));
    }

    // Looks for the darkest pixel in the caption's area, so the test does not depend on where the
    // font places its strokes.
    void captionDimmedWhenLockedOrDisabled()
    {
        const QRect captionArea(1, 5, 30, 13);
        Button date;
        date.ButtonDatum = true;
        QVERIFY(darkest(face(date), captionArea) < 60);
        date.setEnabled(false);
        QVERIFY(darkest(face(date), captionArea) > 90);
        date.setEnabled(true);
        date.SetAccsessLocked(true);
        QVERIFY(darkest(face(date), captionArea) > 90);
    }

    void padlock()
    {
        Button plain;
        const QImage unlocked = face(plain);
        plain.SetAccsessLocked(true);
        const QImage locked = face(plain);
        QVERIFY(locked != unlocked);
        // Drawn over the face at 53 % transparency: darker, but not solid.
        const int body = grey(locked, 12, 15);
        QVERIFY(body < grey(unlocked, 12, 15) - 40);
        QVERIFY(body > 60);
        plain.SetAccsessLocked(false);
        QCOMPARE(face(plain), unlocked);
    }

    // The hit area includes x = 32 and y = 25, one step beyond the last pixel at 31 and 24. A
    // release there still counts; one further, at 33 or 26, does not.
    void clickBounds_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("actions");
        QTest::newRow("inside") << QPoint(16, 12) << 1;
        QTest::newRow("top left") << QPoint(0, 0) << 1;
        QTest::newRow("right edge x = Width") << QPoint(32, 12) << 1;
        QTest::newRow("bottom edge y = Height") << QPoint(16, 25) << 1;
        QTest::newRow("corner Width, Height") << QPoint(32, 25) << 1;
        QTest::newRow("left of it") << QPoint(-1, 12) << 0;
        QTest::newRow("above it") << QPoint(16, -1) << 0;
        QTest::newRow("below it") << QPoint(16, 26) << 0;
        QTest::newRow("right of it") << QPoint(33, 12) << 0;
        QTest::newRow("far away") << QPoint(200, 100) << 0;
    }
    void clickBounds()
    {
        QFETCH(QPoint, at);
        QFETCH(int, actions);
        Button b;
        b.ButtonAdd = true;
        const QImage normal = face(b);
        QSignalSpy spy(&b, &ClassButtons::MouseAction);
        press(b);
        // The press alone must not emit anything.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(grey(face(b), 2, 2), 174); // the pressed face while held
        release(b, at);
        QCOMPARE(spy.count(), actions);
        QCOMPARE(face(b), normal); // back to normal wherever released
    }

    // Neither state may show the pressed face or emit on release. The reference images are taken
    // after locking or disabling, so they already contain the padlock or the dimmed sign.
    void lockedAndDisabledTakeNoPress()
    {
        Button locked;
        locked.ButtonAdd = true;
        locked.SetAccsessLocked(true);
        const QImage before = face(locked);
        QSignalSpy lockedSpy(&locked, &ClassButtons::MouseAction);
        press(locked);
        QCOMPARE(face(locked), before);
        release(locked, QPoint(10, 10));
        QCOMPARE(lockedSpy.count(), 0);

        Button disabled;
        disabled.ButtonDelete = true;
        disabled.setEnabled(false);
        const QImage normal = face(disabled);
        QSignalSpy disabledSpy(&disabled, &ClassButtons::MouseAction);
        press(disabled);
        QCOMPARE(face(disabled), normal);
        release(disabled, QPoint(10, 10));
        QCOMPARE(disabledSpy.count(), 0);
    }
};

QTEST_MAIN(TestClassButtons)
#include "tst_classbuttons.moc"
