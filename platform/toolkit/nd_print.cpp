// nd_print.cpp - print documents and jobs over Qt's print support.
//
// A document holds one widget (or a rectangle of it) and page settings. A
// job renders it onto one page: drawable widgets give the image the program
// drew on their port, other widgets their on-screen look. To a printer it
// goes through QPrinter; to a file it is rendered as PDF and converted to
// PostScript by Ghostscript (ps2write), through a temporary file in the
// destination's folder that replaces the destination only on success.
//
// Documents and jobs are the program's to free. A document keeps its
// widget's handle and a job its document's, each looked up when the job
// runs: a widget destroyed or a document freed in between makes the job
// fail, never print something else.

#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <unistd.h>

struct NdPrintDoc {
    ND_PRINT_SETTINGS page{};
    ND_WIDGET widget = nullptr;
    bool has_area = false;
    ND_RECT area{0, 0, 0, 0};
};

struct NdPrintJob {
    ND_PRINT_DOC doc = nullptr;
    ND_PRINT_DEST dest{};
    QString printer_name;
};

static NdHandleTable<NdPrintDoc, ND_PRINT_DOC>& docs() {
    static auto* table = new NdHandleTable<NdPrintDoc, ND_PRINT_DOC>;
    return *table;
}

static NdHandleTable<NdPrintJob, ND_PRINT_JOB>& jobs() {
    static auto* table = new NdHandleTable<NdPrintJob, ND_PRINT_JOB>;
    return *table;
}

static ND_PRINT_SETTINGS s_defaults = {1, 0, 0, 0, 612, 792, {36, 36, 36, 36}, 0};
static int s_printing = 0;

void ndvgm_print_get_defaults(ND_PRINT_SETTINGS* out) {
    if (out) *out = s_defaults;
}

void ndvgm_print_set_defaults(const ND_PRINT_SETTINGS* settings) {
    if (settings) s_defaults = *settings;
}

ND_PRINT_DOC ndvgm_print_doc_new() {
    auto* d = new NdPrintDoc;
    d->page = s_defaults;
    ND_PRINT_DOC h = docs().add(d);
    if (!h) delete d;
    return h;
}

void ndvgm_print_doc_set_page(ND_PRINT_DOC handle, const ND_PRINT_SETTINGS* settings) {
    NdPrintDoc* doc = docs().find(handle);
    if (doc && settings) doc->page = *settings;
}

void ndvgm_print_doc_add_widget(ND_PRINT_DOC handle, ND_WIDGET widget) {
    NdPrintDoc* doc = docs().find(handle);
    if (!doc) return;
    doc->widget = widget;
    doc->has_area = false;
}

void ndvgm_print_doc_add_area(ND_PRINT_DOC handle, ND_WIDGET widget, const ND_RECT* rect) {
    NdPrintDoc* doc = docs().find(handle);
    if (!doc) return;
    doc->widget = widget;
    doc->has_area = rect != nullptr;
    if (rect) doc->area = *rect;
}

void ndvgm_print_doc_free(ND_PRINT_DOC doc) {
    delete docs().remove(doc);
}

ND_PRINT_JOB ndvgm_print_job_new(ND_PRINT_DOC doc) {
    if (!docs().find(doc)) return nullptr;
    auto* j = new NdPrintJob;
    j->doc = doc;
    ND_PRINT_JOB h = jobs().add(j);
    if (!h) delete j;
    return h;
}

void ndvgm_print_job_free(ND_PRINT_JOB job) {
    delete jobs().remove(job);
}

void ndvgm_print_job_get_dest(ND_PRINT_JOB handle, ND_PRINT_DEST* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (NdPrintJob* job = jobs().find(handle)) *out = job->dest;
}

void ndvgm_print_job_set_dest(ND_PRINT_JOB handle, const ND_PRINT_DEST* dest) {
    NdPrintJob* job = jobs().find(handle);
    if (!job || !dest) return;
    job->dest = *dest;
    job->dest.path[sizeof job->dest.path - 1] = 0;
}

int ndvgm_print_dialog(ND_PRINT_JOB handle) {
    NdPrintJob* job = jobs().find(handle);
    if (!job) return 0;
    if (ndtest_enabled()) {
        int go = 0, kind = 0;
        if (!ndtest_take_print(&go, &kind)) {
            ndtest_fail("print dialog opened with no queued answer");
            return 0;
        }
        job->dest.kind = kind;
        return go;
    }
    QPrinter printer;
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return 0;
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        job->dest.kind = ND_DEST_FILE;
    } else {
        job->dest.kind = ND_DEST_PRINTER;
        job->printer_name = printer.printerName();
    }
    return 1;
}

// page_layout: the printer's page from the settings.
static void page_layout(QPrinter& printer, const ND_PRINT_SETTINGS& s) {
    if (s.paper_type == 0 && s.page_w > 0 && s.page_h > 0) {
        printer.setPageSize(QPageSize(QSizeF(s.page_w, s.page_h), QPageSize::Point, QString(),
                                      QPageSize::ExactMatch));
    } else {
        printer.setPageSize(QPageSize(s.paper_type == 1 ? QPageSize::Letter : QPageSize::A4));
    }
    printer.setPageOrientation(s.orient == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // the whole paper is ours; margins (negative ones included) are applied
    // as our own offset when drawing
    printer.setFullPage(true);
}

// render: draws the document's widget onto the printer's one page.
static bool render(QPrinter& printer, const NdPrintDoc& doc) {
    QWidget* q = nullptr;
    QImage image;
    NdWidget* w = nd_widget(doc.widget);
    if (QWidget* port = nd_port_widget(w)) {
        image = nd_port_image(w).copy();
        q = port;
    } else if (w && w->qw) {
        q = w->qw;
        image = q->grab().toImage();
    }
    if (!q || image.isNull()) return false;
    if (doc.has_area) image = image.copy(doc.area.x, doc.area.y, doc.area.w, doc.area.h);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;

    QPainter p;
    if (!p.begin(&printer)) return false;
    const ND_PRINT_SETTINGS& s = doc.page;
    double dpi = printer.resolution();
    QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    double k = dpi / 72.0;
    QRectF area(paper.left() + s.margin[0] * k, paper.top() + s.margin[1] * k,
                paper.width() - (s.margin[0] + s.margin[2]) * k,
                paper.height() - (s.margin[1] + s.margin[3]) * k);
    if (area.width() <= 0 || area.height() <= 0) area = paper;
    // fit the widget into the printable area, keeping its aspect
    double f = std::min(area.width() / image.width(), area.height() / image.height());
    QRectF target(area.left(), area.top(), image.width() * f, image.height() * f);
    p.drawImage(target, image);
    return p.end();
}

static bool run_ghostscript(const QString& pdf, const QString& ps) {
    QProcess gs;
    gs.start("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=ps2write",
                    "-sOutputFile=" + ps, pdf});
    if (!gs.waitForStarted(10000)) return false;
    gs.waitForFinished(120000);
    return gs.exitStatus() == QProcess::NormalExit && gs.exitCode() == 0;
}

int ndvgm_print_job_run(ND_PRINT_JOB handle) {
    NdPrintJob* job = jobs().find(handle);
    NdPrintDoc* doc = job ? docs().find(job->doc) : nullptr;
    if (!doc) return -1;
    s_printing++;
    int result = -1;
    QPrinter printer(QPrinter::HighResolution);
    page_layout(printer, doc->page);
    if (job->dest.kind == ND_DEST_FILE) {
        QString dest = QString::fromUtf8(job->dest.path);
        QFileInfo info(dest);
        QTemporaryDir work;
        QString pdf = work.path() + "/page.pdf";
        QString tmp = info.absolutePath() + "/." + info.fileName() + ".part";
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (!dest.isEmpty() && work.isValid() && render(printer, *doc) &&
            run_ghostscript(pdf, tmp) &&
            std::rename(tmp.toUtf8().constData(), dest.toUtf8().constData()) == 0)
            result = 0;
        else
            ::unlink(tmp.toUtf8().constData());
    } else {
        if (!job->printer_name.isEmpty()) printer.setPrinterName(job->printer_name);
        result = render(printer, *doc) ? 0 : -1;
    }
    s_printing--;
    if (result != 0) ndcore_err_raise(-1);
    return result;
}

int ndvgm_is_printing() {
    return s_printing > 0;
}

int ndvgm_page_setup_dialog(int flags) {
    (void)flags;
    if (ndtest_enabled()) {
        int go = 0, kind = 0;
        if (!ndtest_take_print(&go, &kind)) {
            ndtest_fail("page set-up dialog opened with no queued answer");
            return 0;
        }
        if (go) s_defaults.paper_type = kind;
        return go;
    }
    QPrinter printer;
    page_layout(printer, s_defaults);
    QPageSetupDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return 0;
    QPageLayout layout = printer.pageLayout();
    s_defaults.orient = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    QPageSize::PageSizeId id = layout.pageSize().id();
    s_defaults.paper_type = id == QPageSize::Letter ? 1
                            : id == QPageSize::A4   ? 15
                                                    : s_defaults.paper_type;
    return 1;
}
