// A whole print job outside any document/view frame: the printer is chosen, the document
// started, page after page printed through operations a derived job overrides, and a progress
// window keeps the page number, a percentage, a bar and the time left up to date and lets the
// user cancel. The progress window is up from the moment the printer is chosen, so a job that
// first measures millions of rows shows how far it has come and can be cancelled then too. The
// window it belongs to is disabled while the job runs and enabled again on every way out.
#pragma once

#include <QDialog>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

class QLabel;
class QPainter;
class QPrinter;
class QProgressBar;

namespace dvr {

// What a job knows of itself while it runs.
struct PrintInfo {
    QPrinter* printer = nullptr;
    int minPage = 1;
    int maxPage = 65535;  // unknown until the job has counted its pages
    int currentPage = 0;
    bool continuePrinting = true;
};

class CPrintProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPrintProgressDlg(QWidget* parent);

    // Cancel: the job stops after the page in hand.
    void OnCancel();
    static bool Aborted() { return s_abort.load(); }

    QLabel* Target() const { return m_target; }
    QLabel* PageText() const { return m_pageText; }
    QLabel* Percent() const { return m_percent; }
    QProgressBar* Bar() const { return m_bar; }

private:
    QLabel* m_target = nullptr;
    QLabel* m_pageText = nullptr;
    QLabel* m_percent = nullptr;
    QProgressBar* m_bar = nullptr;
    static std::atomic<bool> s_abort;
};

class CPrintJobBase {
public:
    CPrintJobBase();
    virtual ~CPrintJobBase();
    CPrintJobBase(const CPrintJobBase&) = delete;
    CPrintJobBase& operator=(const CPrintJobBase&) = delete;

    // The window the progress belongs to, and the window disabled while the job runs.
    void SetParent(QWidget* parent) { m_parent = parent; }
    void SetMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& Title() const { return m_title; }

    // Runs the job on printer; false when it ended without printing every page.
    bool Print(QPrinter& printer, bool skipDialog = false);

    // The printer dialog; true when the user confirmed it.
    bool PrinterSetup(PrintInfo& info);
    void UpdatePageCallback(PrintInfo& info);

    // Replace the printer dialog (tests print to a file without asking).
    std::function<bool(QPrinter& printer, QWidget* parent)> askPrinter;
    // Called after each page with the progress window (tests press Cancel there).
    std::function<void(int pagesDone, CPrintProgressDlg& progress)> afterPage;
    int PagesPrinted() const { return m_pagesPrinted; }

protected:
    virtual void PrintPage(QPainter& painter, PrintInfo& info);
    virtual void EndPrinting(QPainter* painter, PrintInfo& info);
    // Before the document starts, the progress window up; false ends the job without a page.
    // A long one calls PreparingGoesOn as it goes.
    virtual bool BeginPrinting(QPrinter& printer, PrintInfo& info);
    virtual bool PrepareJob(PrintInfo& info, bool skipDialog);
    // For BeginPrinting, as often as it likes: the progress bar shows `done` of `total`, the
    // waiting events are handled every few hundredths of a second (so the window answers and
    // Cancel is heard), and false once Cancel was pressed.
    bool PreparingGoesOn(int done, int total);

    QWidget* m_parent = nullptr;
    QWidget* m_mainWindow = nullptr;
    std::string m_title = "senza nome";

private:
    // Handles the events waiting; a program closed meanwhile ends here.
    static void HandleWaitingEvents();

    int m_pagesPrinted = 0;
    CPrintProgressDlg* m_progress = nullptr;  // while the job runs
    std::chrono::steady_clock::time_point m_eventsHandled;
};

}  // namespace dvr
