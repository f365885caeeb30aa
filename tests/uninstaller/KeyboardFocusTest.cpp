// The uninstaller by keyboard alone: Tab moves a focus that every button of each page and of
// both boxes shows, and takes back once the focus leaves it.

#include "MainWindow.h"
#include "MessageBoxDialog.h"
#include "TestProfile.h"
#include "WindowTestMain.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// A look a user can find: this many pixels, each changed by at least kClearChange in one of its
// colours. The platform style's own focus frame, a pale tint, changes none that much.
constexpr int kMinChangedPixels = 30;
constexpr int kClearChange = 96;

// Pixels that differ by at least least in one colour (1: any change); -1 for other sizes.
int differing(const QImage &a, const QImage &b, int least = 1)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int change = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                         std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            count += change >= least ? 1 : 0;
        }
    }
    return count;
}

// What the window shows over the button.
QImage look(QWidget *window, QWidget *button)
{
    return window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
}

// Presses Tab once per stop of the window; each button that takes the focus must change
// clearly inside its own shape, each that loses it must look as it did before.
void walkWithTab(QWidget *window, const QStringList &stops)
{
    QMap<QString, QImage> plain;
    QStringList reached;
    for (int press = 0; press < stops.size(); ++press) {
        QWidget *left = QApplication::focusWidget();
        QVERIFY2(left && left->window() == window, "no focus in the window");
        for (const QString &name : stops) {
            auto *button = window->findChild<QPushButton *>(name);
            QVERIFY2(button, qPrintable(name));
            if (button != left)
                plain[name] = look(window, button);
        }
        QTest::keyClick(left, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        QVERIFY2(now && now != left && now->window() == window,
                 qPrintable(QStringLiteral("Tab left the focus on %1").arg(left->objectName())));
        const QString name = now->objectName();
        QVERIFY2(stops.contains(name), qPrintable(QStringLiteral("Tab went to %1").arg(name)));
        reached << name;
        const QImage focused = look(window, now);
        const int changed = differing(plain.value(name), focused, kClearChange);
        QVERIFY2(changed >= kMinChangedPixels,
                 qPrintable(QStringLiteral("%1 took the focus and %2 of its pixels changed clearly")
                                .arg(name)
                                .arg(changed)));
        // Drawn in the button's own rounded shape: no platform frame over its corners.
        const QImage before = plain.value(name);
        const int w = focused.width() - 1;
        const int h = focused.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
            QVERIFY2(focused.pixel(corner) == before.pixel(corner),
                     qPrintable(QStringLiteral("%1 took the focus with a frame over its corners").arg(name)));
        if (plain.contains(left->objectName()))
            QVERIFY2(differing(plain.value(left->objectName()), look(window, left)) == 0,
                     qPrintable(QStringLiteral("%1 still looks focused").arg(left->objectName())));
    }
    for (const QString &name : stops)
        QVERIFY2(reached.contains(name), qPrintable(QStringLiteral("Tab never reached %1").arg(name)));
}

} // namespace

class KeyboardFocusTest : public QObject
{
    Q_OBJECT

private slots:
    void tabShowsTheFocusOnEveryPage_data();
    void tabShowsTheFocusOnEveryPage();
    void tabShowsTheFocusInTheBox_data();
    void tabShowsTheFocusInTheBox();
};

void KeyboardFocusTest::tabShowsTheFocusOnEveryPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("stops");

    const QStringList caption = {QStringLiteral("btn_min"), QStringLiteral("btn_close")};
    QTest::newRow("goodbye") << 0
                             << caption + QStringList{QStringLiteral("btn_thinkAgain"),
                                                      QStringLiteral("btn_continueUninstall")};
    QTest::newRow("progress") << 1 << caption;
    QTest::newRow("finish") << 2
                            << caption + QStringList{QStringLiteral("btn_finished"), QStringLiteral("btn_installNew")};
}

void KeyboardFocusTest::tabShowsTheFocusOnEveryPage()
{
    QFETCH(int, page);
    QFETCH(QStringList, stops);

    MainWindow window;
    QVERIFY(QMetaObject::invokeMethod(&window, "showPage", Q_ARG(int, page)));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (!QApplication::focusWidget())
        QTest::keyClick(&window, Qt::Key_Tab);
    walkWithTab(&window, stops);
}

void KeyboardFocusTest::tabShowsTheFocusInTheBox_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QStringList>("stops");

    QTest::newRow("close question") << false
                                    << QStringList{QStringLiteral("btn_close"), QStringLiteral("btn_ok"),
                                                   QStringLiteral("btn_cancel")};
    QTest::newRow("notice") << true << QStringList{QStringLiteral("btn_close"), QStringLiteral("btn_cancel")};
}

void KeyboardFocusTest::tabShowsTheFocusInTheBox()
{
    QFETCH(bool, notice);
    QFETCH(QStringList, stops);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Run as the window runs its boxes: focused, then modal.
    MessageBoxDialog box(&window);
    if (notice)
        box.setNotice(QStringLiteral("卸载程序没有启动"), QStringLiteral("安装目录中没有卸载程序。"));
    bool walked = false;
    QTimer::singleShot(0, &box, [&] {
        if (waitUntil([&] { return QApplication::activeWindow() == &box; }, 5000)) {
            if (QApplication::focusWidget() == &box)
                QTest::keyClick(&box, Qt::Key_Tab);
            walkWithTab(&box, stops);
            walked = true;
        }
        box.reject();
    });
    box.setFocus(Qt::OtherFocusReason);
    box.exec();
    QVERIFY(walked);
}

int main(int argc, char *argv[])
{
    return runWindowTest(argc, argv, [](const TestProfile &) { return KeyboardFocusTest(); });
}

#include "KeyboardFocusTest.moc"
