/*
 * Runs a print job: the printer dialog, a progress window with a Cancel button, and a page loop
 * that calls the job's BeginPrinting, PrintPage and EndPrinting hooks in that order. The static
 * abort flag links Cancel to the loop, which handles waiting events between pages and stops at the
 * next check. While the job runs, the main window stays disabled, and EndPrinting runs on every
 * exit once printing has begun.
 */
#include "dvr/playback/ui/print_job_base.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "dvr/core/string_ids.h"
#include "dvr/playback/report_layout.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// The progress window's own texts, used as formats.
constexpr const char* kTargetFormat = "Printing %s on %s on %s  ..";
constexpr const char* kPageFormat = "Page %d of %d, %s left to end ..";
constexpr const char* kCaptionFormat = "Stampa di %s in corso ..";

// Arguments the format does not use are passed as empty strings; text longer than the 1024-byte
// buffer is cut short.
std::string Fill(const char* format, const std::string& a, const std::string& b = {},
                 const std::string& c = {}) {
    char text[1024];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str(), c.c_str());
    return text;
}

// Disables a window for its life; enabled again however the job ends.
class DisabledWhileAlive {
public:
    // A null window is accepted and left untouched; the destructor re-enables the window however
    // the enclosing scope ends.
    explicit DisabledWhileAlive(QWidget* window) : window_(window) {
        if (window_ != nullptr) {
            window_->setEnabled(false);
        }
    }
    ~DisabledWhileAlive() {
        if (window_ != nullptr) {
            window_->setEnabled(true);
        }
    }
    DisabledWhileAlive(const DisabledWhileAlive&) = delete;
    DisabledWhileAlive& operator=(const DisabledWhileAlive&) = delete;

private:
    QWidget* window_;
};

}  // namespace

// One flag is shared by every progress window; each new window clears it, so a cancel from an
// earlier job does not stop the next.
std::atomic<bool> CPrintProgressDlg::s_abort{false};

CPrintProgressDlg::CPrintProgressDlg(QWidget* parent) : QDialog(parent) {
    s_abort = false;
    setObjectName("215");
    setFixedSize(380, 170);
    m_target = new QLabel(this);
    m_target->setObjectName("1174");
    m_target->setGeometry(12, 10, 356, 34);
    m_target->setWordWrap(true);
    m_pageText = new QLabel(this);
    m_pageText->setObjectName("1175");
    m_pageText->setGeometry(12, 48, 356, 20);
    m_percent = new QLabel(this);
    m_percent->setObjectName("1176");
    m_percent->setGeometry(12, 72, 60, 20);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("1045");
    m_bar->setGeometry(76, 74, 292, 16);
    m_bar->setTextVisible(false);
    auto* animation = new QProgressBar(this);
    animation->setObjectName("1173");
    animation->setGeometry(12, 100, 356, 10);
    // A range of 0 to 0 makes QProgressBar show a busy indicator rather than a value.
    animation->setRange(0, 0);
    animation->setTextVisible(false);
    auto* cancel =
        new QPushButton(QString::fromStdString(platform::Strings::Get(IDS_DLG_CANCEL)), this);
    cancel->setObjectName("2");
    cancel->setGeometry(140, 124, 100, 30);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Only sets the flag and closes the window; the page loop or PreparingGoesOn sees the flag at its
// next check.
void CPrintProgressDlg::OnCancel() {
    s_abort = true;
    done(QDialog::Rejected);
}

CPrintJobBase::CPrintJobBase() = default;
CPrintJobBase::~CPrintJobBase() = default;

// The default hooks print nothing, and BeginPrinting accepts the job.
void CPrintJobBase::PrintPage(QPainter&, PrintInfo&) {}
void CPrintJobBase::EndPrinting(QPainter*, PrintInfo&) {}
bool CPrintJobBase::BeginPrinting(QPrinter&, PrintInfo&) {
    return true;
}

// skipDialog bypasses printer setup, and the job goes ahead with the printer as given.
bool CPrintJobBase::PrepareJob(PrintInfo& info, bool skipDialog) {
    return skipDialog || PrinterSetup(info);
}

bool CPrintJobBase::PrinterSetup(PrintInfo& info) {
    QPrinter& printer = *info.printer;
    // When askPrinter is set it replaces the print dialog and decides alone whether the job goes
    // on.
    if (askPrinter) {
        return askPrinter(printer, m_parent);
    }
    QPrintDialog dialog(&printer, m_parent);
    dialog.setMinMax(info.minPage, info.maxPage);
    return dialog.exec() == QDialog::Accepted;
}

void CPrintJobBase::UpdatePageCallback(PrintInfo& info) {
    // Printing continues unless maxPage is 65535 and the page is not the first; with that maxPage,
    // page 1 prints and the loop stops at the next page.
    info.continuePrinting = !(info.maxPage == 65535 && info.currentPage != 1);
}

void CPrintJobBase::HandleWaitingEvents() {
    QCoreApplication::processEvents();
    // A close that came meanwhile (a termination signal) does not wait for the job.
    platform::EndIfProgramEnded();
}

bool CPrintJobBase::PreparingGoesOn(int done, int total) {
    const auto now = std::chrono::steady_clock::now();
    // Updates come at most every 30 ms, and only while a progress window is registered; otherwise
    // this only reports whether Cancel was pressed.
    if (m_progress == nullptr || now - m_eventsHandled < std::chrono::milliseconds(30)) {
        return !CPrintProgressDlg::Aborted();
    }
    // The upper bound is at least 1, since 0 to 0 would switch the bar to busy mode; done 40 of
    // total 0 shows a full bar of 1.
    m_progress->Bar()->setRange(0, std::max(total, 1));
    m_progress->Bar()->setValue(std::clamp(done, 0, std::max(total, 1)));
    HandleWaitingEvents();
    m_eventsHandled = std::chrono::steady_clock::now();
    return !CPrintProgressDlg::Aborted();
}

bool CPrintJobBase::Print(QPrinter& printer, bool skipDialog) {
    m_pagesPrinted = 0;
    PrintInfo info;
    info.printer = &printer;
    if (!PrepareJob(info, skipDialog)) {
        return false;
    }
    printer.setDocName(QString::fromStdString(m_title));
    // The main window stays disabled until Print returns, on every path.
    const DisabledWhileAlive disabled(m_mainWindow);
    // Up before the job measures its rows, which for a long list takes a while.
    auto progress = std::make_unique<CPrintProgressDlg>(m_parent);
    progress->setWindowTitle(QString::fromStdString(Fill(kCaptionFormat, m_title)));
    // When printing to a file the target shows the file name, otherwise the printer name again.
    const std::string output = printer.outputFileName().isEmpty()
                                   ? printer.printerName().toStdString()
                                   : printer.outputFileName().toStdString();
    progress->Target()->setText(QString::fromStdString(
        Fill(kTargetFormat, m_title, printer.printerName().toStdString(), output)));
    progress->show();
    // m_progress is set only while BeginPrinting runs, so PreparingGoesOn moves the bar during the
    // row measuring and does nothing visible afterwards.
    m_progress = progress.get();
    HandleWaitingEvents();
    m_eventsHandled = std::chrono::steady_clock::now();
    const bool begun = BeginPrinting(printer, info);
    m_progress = nullptr;
    if (!begun) {
        EndPrinting(nullptr, info);
        return false;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        EndPrinting(nullptr, info);
        progress.reset();
        platform::ShowMessageBox(m_parent, platform::Strings::Get(IDS_PRINT_NOT_STARTED),
                                 platform::Strings::Get(IDS_APP_NAME), platform::MB_OK,
                                 platform::MB_ICONEXCLAMATION);
        return false;
    }
    // Unless a page range was chosen, all pages from minPage to maxPage are printed, in the order
    // PageOrder gives.
    const bool allPages = printer.printRange() != QPrinter::PageRange;
    const int first = allPages ? info.minPage : printer.fromPage();
    const int last = allPages ? info.maxPage : printer.toPage();
    const std::vector<int> pages = PageOrder(first, last, info.minPage, info.maxPage);
    const int count = int(pages.size());
    progress->Bar()->setRange(0, count);
    QElapsedTimer clock;
    clock.start();
    int msPerPage = 0;
    bool stopped = false;
    for (int page : pages) {
        info.currentPage = page;
        ++m_pagesPrinted;
        progress->Bar()->setValue(m_pagesPrinted);
        // Example: page 2 of 8 shows "25 %". With no pages the loop never runs, so count is never
        // a divisor of zero.
        progress->Percent()->setText(QString("%1 %").arg(100 * m_pagesPrinted / count));
        UpdatePageCallback(info);
        if (!info.continuePrinting) {
            // The refused page is not counted, so the result below is false: 3 pages stopped at
            // the second leave 1 printed of 3.
            --m_pagesPrinted;
            break;
        }
        char pageText[256];
        std::snprintf(pageText, sizeof pageText, kPageFormat, m_pagesPrinted, count,
                      TimeLeftText(count, m_pagesPrinted, msPerPage).c_str());
        progress->PageText()->setText(QString::fromUtf8(pageText));
        // The first page uses the page painter.begin opened; only later pages need newPage.
        if (m_pagesPrinted > 1 && !printer.newPage()) {
            stopped = true;
            break;
        }
        PrintPage(painter, info);
        // Waiting events are handled between pages, so Cancel is heard.
        HandleWaitingEvents();
        if (afterPage) {
            afterPage(m_pagesPrinted, *progress);
        }
        // Cancel is checked after the afterPage hook, and the printer job is aborted before
        // leaving.
        if (CPrintProgressDlg::Aborted()) {
            printer.abort();
            stopped = true;
            break;
        }
        // The average so far, e.g. 3 pages in 6000 ms gives 2000, feeds the time-left text of the
        // next page; the first page is shown with 0.
        msPerPage = int(clock.elapsed() / m_pagesPrinted);
    }
    if (painter.isActive()) {
        painter.end();
    }
    EndPrinting(nullptr, info);
    // True only when nothing stopped the loop and every page in the order was printed.
    return !stopped && m_pagesPrinted == count;
}

}  // namespace dvr
