// nd_print.cpp - print documents and jobs over Qt's print support.
//
// A document holds one widget (or a rectangle of it) and page settings. A
// job makes the picture to print and puts it on a page (one page a copy
// for a file): a scrolled area printed whole is painted by the program
// over its whole document, for the time of the print; a rectangle of a
// drawable widget is the image the program drew on its port, as shown;
// other widgets give their on-screen look. To a printer it goes through
// QPrinter; to a file it is rendered as PDF and converted to PostScript by
// Ghostscript (ps2write), through a temporary file in the destination's
// folder that replaces the destination only on success.
//
// Documents and jobs are the program's to free. A document keeps its
// widget's handle and a job its document's, each looked up when the job
// runs: a widget destroyed or a document freed in between makes the job
// fail, never print something else.

#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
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
    int copies = 1;  // 1..ND_PRINT_MAX_COPIES, chosen in the dialog
    int orient = -1; // chosen in the dialog: 0 portrait, 1 landscape; -1 as the page says
};

static NdHandleTable<NdPrintDoc, ND_PRINT_DOC>& docs() {
    static auto* table = new NdHandleTable<NdPrintDoc, ND_PRINT_DOC>;
    return *table;
}

static NdHandleTable<NdPrintJob, ND_PRINT_JOB>& jobs() {
    static auto* table = new NdHandleTable<NdPrintJob, ND_PRINT_JOB>;
    return *table;
}

static void page_layout(QPrinter& printer, const ND_PRINT_SETTINGS& s, int orient);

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
        int go = 0, kind = 0, copies = 1, orient = -1;
        if (!ndtest_take_print(&go, &kind, &copies, &orient)) {
            ndtest_fail("print dialog opened with no queued answer");
            return 0;
        }
        job->dest.kind = kind;
        job->copies = std::clamp(copies, 1, (int)ND_PRINT_MAX_COPIES);
        job->orient = orient == 0 || orient == 1 ? orient : -1;
        return go;
    }
    // the dialog opens on the document's page
    QPrinter printer;
    NdPrintDoc* doc = docs().find(job->doc);
    page_layout(printer, doc ? doc->page : s_defaults, -1);
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return 0;
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        job->dest.kind = ND_DEST_FILE;
    } else {
        job->dest.kind = ND_DEST_PRINTER;
        job->printer_name = printer.printerName();
    }
    job->copies = std::clamp(printer.copyCount(), 1, (int)ND_PRINT_MAX_COPIES);
    job->orient = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    return 1;
}

// page_layout: the printer's page from the settings, turned as orient
// says (-1: as the settings say).
static void page_layout(QPrinter& printer, const ND_PRINT_SETTINGS& s, int orient) {
    if (s.paper_type == 0 && s.page_w > 0 && s.page_h > 0) {
        printer.setPageSize(QPageSize(QSizeF(s.page_w, s.page_h), QPageSize::Point, QString(),
                                      QPageSize::ExactMatch));
    } else {
        printer.setPageSize(QPageSize(s.paper_type == 1 ? QPageSize::Letter : QPageSize::A4));
    }
    if (orient < 0) orient = s.orient;
    printer.setPageOrientation(orient == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // the whole paper is ours; the margins are applied when drawing
    printer.setFullPage(true);
}

// The largest picture of a whole document, in pixels: a larger document is
// painted scaled down to it (about 100 MB of picture).
static const double kMaxPicturePixels = 24e6;
static const double kMaxPictureSide = 32000;

// document_picture: the whole document of scrolled area w as the program
// paints it: for the time of the paint its view is the document and its
// port a picture of the document's size (scaled down when too large); the
// area's own view and backing come back afterwards and it is repainted.
static bool document_picture(ND_WIDGET h, QImage& out) {
    NdWidget* w = nd_widget(h);
    const ND_RECT doc = w->extent;
    if (doc.w <= 0 || doc.h <= 0) return false;
    double scale = std::min({1.0, std::sqrt(kMaxPicturePixels / ((double)doc.w * doc.h)),
                             kMaxPictureSide / doc.w, kMaxPictureSide / doc.h});
    int pw = std::max(1, (int)std::ceil(doc.w * scale));
    int ph = std::max(1, (int)std::ceil(doc.h * scale));
    QImage picture(pw, ph, QImage::Format_RGB32);
    if (picture.isNull()) return false;
    picture.fill(w->bg == ND_COLOR_NONE || w->bg == ND_COLOR_XOR ? QColor(Qt::white)
                                                                 : nd_qcolor(w->bg));
    QImage shown = w->backing;
    w->backing = picture;
    w->print_pass = true;
    w->print_view = doc;
    w->print_scale = scale;
    nd_deliver(h, NDMSG_PAINT);
    if ((w = nd_widget(h))) {
        w->phase = 1;
        nd_deliver(h, NDMSG_SAREA_PAINTED);
    }
    // the callbacks may have destroyed the widget
    if (!(w = nd_widget(h))) return false;
    w->phase = 0;
    out = w->backing;
    w->backing = shown;
    w->print_pass = false;
    w->print_scale = 1.0;
    nd_invalidate(h);
    return true;
}

// picture: what the document prints: a scrolled area given whole, its
// whole document; a drawable widget, its port as shown; another widget,
// its look on the screen; a rectangle of it only what lies in the widget.
static bool picture(const NdPrintDoc& doc, QImage& out) {
    NdWidget* w = nd_widget(doc.widget);
    if (!w) return false;
    if (nd_port_widget(w)) {
        // an area without a document, or a print while the program draws
        // on the port, keeps to what is shown
        if (w->cls == ND_CLASS_SAREA && !doc.has_area && w->draw_depth == 0 && w->extent.w > 0 &&
            w->extent.h > 0)
            return document_picture(doc.widget, out);
        nd_update_port(doc.widget);
        if (!(w = nd_widget(doc.widget))) return false;
        out = nd_port_image(w).copy();
    } else if (w->qw) {
        out = w->qw->grab().toImage();
    } else {
        return false;
    }
    if (doc.has_area) {
        QRect r = QRect(doc.area.x, doc.area.y, doc.area.w, doc.area.h) & out.rect();
        if (r.isEmpty()) return false;
        out = out.copy(r);
    }
    return !out.isNull() && out.width() > 0 && out.height() > 0;
}

// print_pages: the picture on pages pages of the printer, fitted into the
// paper less the settings' margins, keeping its aspect, from the top-left.
static bool print_pages(QPrinter& printer, const QImage& image, const ND_PRINT_SETTINGS& s,
                        int pages) {
    QPainter p;
    if (!p.begin(&printer)) return false;
    // measured images are printed as they are, never JPEG-compressed
    p.setRenderHint(QPainter::LosslessImageRendering);
    QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    double k = printer.resolution() / 72.0;
    // a negative margin (a printer that reaches past the paper's edge)
    // leaves no margin on its side: nothing is placed off the paper
    double l = std::max(0.0, s.margin[0]) * k, t = std::max(0.0, s.margin[1]) * k;
    double r = std::max(0.0, s.margin[2]) * k, b = std::max(0.0, s.margin[3]) * k;
    QRectF area(paper.left() + l, paper.top() + t, paper.width() - l - r, paper.height() - t - b);
    if (area.width() <= 0 || area.height() <= 0) area = paper;
    double f = std::min(area.width() / image.width(), area.height() / image.height());
    QRectF target(area.left(), area.top(), image.width() * f, image.height() * f);
    bool ok = true;
    for (int i = 0; i < pages && ok; i++) {
        if (i > 0) ok = printer.newPage();
        if (ok) p.drawImage(target, image);
    }
    return p.end() && ok;
}

// ghostscript_output: an output file name as Ghostscript reads it, where
// '%' starts a page-number pattern and "%%" is one '%'.
static QString ghostscript_output(const QString& path) {
    QString out = path;
    return out.replace('%', "%%");
}

// run_ghostscript: pdf converted into the PostScript file ps; ND_PRINT_OK,
// ND_PRINT_NO_GHOSTSCRIPT when no "gs" can be run from the PATH, or
// ND_PRINT_GHOSTSCRIPT_FAILED.
static int run_ghostscript(const QString& pdf, const QString& ps) {
    QString program = QStandardPaths::findExecutable("gs");
    if (program.isEmpty()) return ND_PRINT_NO_GHOSTSCRIPT;
    QProcess gs;
    gs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gs.setStandardOutputFile(QProcess::nullDevice());
    // images stay lossless (LZW, which level 2 PostScript reads), never
    // JPEG-compressed as Ghostscript would choose for continuous tones
    gs.start(program, {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=ps2write",
                       "-sOutputFile=" + ghostscript_output(ps), "-c",
                       "<< /AutoFilterColorImages false /ColorImageFilter /LZWEncode "
                       "/AutoFilterGrayImages false /GrayImageFilter /LZWEncode >> "
                       "setdistillerparams",
                       "-f", pdf});
    if (!gs.waitForStarted(10000)) return ND_PRINT_NO_GHOSTSCRIPT;
    if (!gs.waitForFinished(120000)) {
        // still running: it is stopped, and its output is not used
        gs.kill();
        gs.waitForFinished(5000);
        return ND_PRINT_GHOSTSCRIPT_FAILED;
    }
    return gs.exitStatus() == QProcess::NormalExit && gs.exitCode() == 0
               ? ND_PRINT_OK
               : ND_PRINT_GHOSTSCRIPT_FAILED;
}

// sync_file: the file's bytes on the disk; false when they cannot be.
static bool sync_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    return ::fsync(f.handle()) == 0;
}

// print_to_file: the picture as PostScript in the job's file: rendered as
// PDF into a work folder, converted by Ghostscript into a temporary file
// beside the destination, which then replaces the destination; on any
// failure the temporary file goes and the destination is untouched.
static int print_to_file(const NdPrintJob* job, const NdPrintDoc* doc, QPrinter& printer,
                         const QImage& image) {
    const QString dest = QString::fromUtf8(job->dest.path);
    if (dest.isEmpty()) return ND_PRINT_FAILED;
    QTemporaryDir work;
    if (!work.isValid()) return ND_PRINT_WRITE_FAILED;
    const QString pdf = work.path() + "/page.pdf";
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // a file holds every copy as a page of its own
    if (!print_pages(printer, image, doc->page, job->copies)) return ND_PRINT_FAILED;
    QFileInfo info(dest);
    QTemporaryFile part(info.absolutePath() + "/.print-XXXXXX.ps");
    if (!part.open()) return ND_PRINT_WRITE_FAILED;
    part.close();
    int r = run_ghostscript(pdf, part.fileName());
    if (r != ND_PRINT_OK) return r;
    if (QFileInfo(part.fileName()).size() <= 0) return ND_PRINT_GHOSTSCRIPT_FAILED;
    // the file gets the permissions of the one it replaces, or the usual ones
    mode_t mode;
    struct stat st;
    if (::stat(job->dest.path, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(part.fileName().toUtf8().constData(), mode) != 0 || !sync_file(part.fileName()))
        return ND_PRINT_WRITE_FAILED;
    if (std::rename(part.fileName().toUtf8().constData(), job->dest.path) != 0)
        return ND_PRINT_WRITE_FAILED;
    part.setAutoRemove(false);
    return ND_PRINT_OK;
}

int ndvgm_print_job_run(ND_PRINT_JOB handle) {
    NdPrintJob* job = jobs().find(handle);
    NdPrintDoc* doc = job ? docs().find(job->doc) : nullptr;
    if (!doc) return ND_PRINT_FAILED;
    s_printing++;
    int result = ND_PRINT_FAILED;
    QImage image;
    if (picture(*doc, image)) {
        QPrinter printer(QPrinter::HighResolution);
        page_layout(printer, doc->page, job->orient);
        if (job->dest.kind == ND_DEST_FILE) {
            result = print_to_file(job, doc, printer, image);
        } else {
            if (!job->printer_name.isEmpty()) printer.setPrinterName(job->printer_name);
            int pages = 1;
            if (printer.supportsMultipleCopies())
                printer.setCopyCount(job->copies);
            else
                pages = job->copies;
            result = print_pages(printer, image, doc->page, pages) ? ND_PRINT_OK : ND_PRINT_FAILED;
        }
    }
    s_printing--;
    if (result != ND_PRINT_OK) ndcore_err_raise(result);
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
    page_layout(printer, s_defaults, -1);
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
