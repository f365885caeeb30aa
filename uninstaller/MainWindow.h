/*
 * Declares the uninstaller's window on top of BaseMainWindow, with its pages held in the designer
 * form. The slot names follow Qt's on_<object>_<signal> pattern, which setupUi's
 * connectSlotsByName connects to the form's buttons, and recTimeOut takes a timer's ticks.
 */
#pragma once
// The uninstaller's window: goodbye page, timed progress page and finish page.

#include "BaseMainWindow.h"
#include "Launch.h"

#include <QPointer>

#include <memory>

class MessageBoxDialog;
class QTimer;
class ShadowWindow;

namespace Ui {
class MainWindow;
}

class MainWindow : public BaseMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // Defined where Ui::MainWindow is complete, because m_ui's unique_ptr must delete a complete
    // type.
    ~MainWindow() override;

protected:
    QWidget *titleBarWidget() override;
    QWidget *dropTargetWidget() override;

private slots:
    void on_btn_min_clicked();
    void on_btn_close_clicked();
    void showPage(int index);
    void on_btn_finished_clicked();
    void on_btn_installNew_clicked();
    void on_btn_thinkAgain_clicked();
    void on_btn_continueUninstall_clicked();
    void recTimeOut();

private:
    void showShadow();
    void hideShadow();
    // Runs box modally over the dimmed window; its exec result.
    int runBox(MessageBoxDialog &box);
    void tellRemoverNotStarted(RemoverStart why);
    void tellNotStarted(const QString &title, const QString &tip);

    std::unique_ptr<Ui::MainWindow> m_ui;
    // A QPointer reads null once the timer is destroyed, so a deleted timer is never reached
    // through it.
    QPointer<QTimer> m_timer;
    int m_count = 0;
    ShadowWindow *m_shadow = nullptr;
};
