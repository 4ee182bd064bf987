// nd_print.cpp - print documents and jobs over Qt's print support.
//
// A document holds one widget (or a rectangle of it) and page settings.
// A text area or a sheet printed whole prints as text: every line of it
// (a sheet's every cell, with its row and column numbers), in a
// fixed-pitch font sized to fit the longest line across the page (the page
// turned when that would be too small to read), on as many pages as the
// lines need, a sheet's column numbers and heading rows at the top of
// each; to a file this is PostScript text written here in Courier,
// so that the lines stay text any reader can extract. Anything else prints
// as a picture on one page (one page a copy for a file): a scrolled area
// printed whole is painted by the program over its whole document, for
// the time of the print; a rectangle of a drawable widget is the image the
// program drew on its port, as shown; other widgets give their on-screen
// look. To a printer it goes through QPrinter; to a file a picture is
// rendered as PDF and converted to PostScript by Ghostscript (ps2write),
// except that a file named ".pdf" is written as PDF, text and pictures
// alike, as a printer would print them.
// Either file is made in a temporary file in the destination's folder
// (the caller's, held by it so that a sweep of that folder can tell one
// that a killed print left, or one made here) that replaces the
// destination only on success. Qt's PDF writer does not say
// when its file could not be written (a full disk leaves it cut short or
// empty), so every PDF is rendered into a work folder first, checked to
// be whole, and only then copied beside the destination; a work folder
// that cannot take it is a failure of its own (ND_PRINT_WORK_FAILED), not
// of the destination's disk.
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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <strings.h>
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
    int copies = 1;   // 1..ND_PRINT_MAX_COPIES, chosen in the dialog
    int orient = -1;  // chosen in the dialog: 0 portrait, 1 landscape; -1 as the page says
    std::string part; // the caller's temporary file for a file, or "" (ndvgm_print_job_set_part)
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

void ndvgm_print_job_set_part(ND_PRINT_JOB handle, const char* path) {
    if (NdPrintJob* job = jobs().find(handle)) job->part = path ? path : "";
}

// dest_file: the file named in the print dialog becomes the destination's
// path; a name that does not fit leaves none (the program then asks).
static void dest_file(ND_PRINT_DEST* dest, const char* name) {
    dest->path[0] = 0;
    if (name && std::strlen(name) < sizeof dest->path)
        ndcore_strlcpy(dest->path, name, sizeof dest->path);
}

int ndvgm_print_dialog(ND_PRINT_JOB handle) {
    NdPrintJob* job = jobs().find(handle);
    if (!job) return 0;
    if (ndtest_queued_dialogs()) {
        int go = 0, kind = 0, copies = 1, orient = -1;
        std::string file;
        if (!ndtest_take_print(&go, &kind, &copies, &orient, &file)) {
            ndtest_fail("print dialog opened with no queued answer");
            return 0;
        }
        job->dest.kind = kind;
        dest_file(&job->dest, file.c_str());
        job->copies = std::clamp(copies, 1, (int)ND_PRINT_MAX_COPIES);
        job->orient = orient == 0 || orient == 1 ? orient : -1;
        return go;
    }
    // the dialog opens on the document's page, in front of the window
    // that asked for it
    QPrinter printer;
    NdPrintDoc* doc = docs().find(job->doc);
    page_layout(printer, doc ? doc->page : s_defaults, -1);
    printer.setCopyCount(1);
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, nd_dialog_parent());
    const int answer = dialog->exec();
    // a parent destroyed meanwhile took the dialog with it
    delete dialog.data();
    job = jobs().find(handle);
    if (answer != QDialog::Accepted || !job) return 0;
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        job->dest.kind = ND_DEST_FILE;
        dest_file(&job->dest, QFile::encodeName(printer.outputFileName()).constData());
    } else {
        job->dest.kind = ND_DEST_PRINTER;
        job->printer_name = printer.printerName();
    }
    job->copies = std::clamp(printer.copyCount(), 1, (int)ND_PRINT_MAX_COPIES);
    job->orient = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    return 1;
}

// page_size: the paper of the settings.
static QPageSize page_size(const ND_PRINT_SETTINGS& s) {
    if (s.paper_type == 0 && s.page_w > 0 && s.page_h > 0)
        return QPageSize(QSizeF(s.page_w, s.page_h), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    return QPageSize(s.paper_type == 1 ? QPageSize::Letter : QPageSize::A4);
}

// page_layout: the printer's page from the settings, turned as orient
// says (-1: as the settings say).
static void page_layout(QPrinter& printer, const ND_PRINT_SETTINGS& s, int orient) {
    printer.setPageSize(page_size(s));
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

// replace_file: the job's destination's new content made by write in a
// temporary file beside it (the caller's, or one made here), which then
// replaces the destination with its permissions (or the usual ones); on
// any failure the destination is untouched, and a temporary file made
// here goes (the caller's is left to the caller). write returns
// ND_PRINT_OK or a failure.
static int replace_file(const NdPrintJob* job, const std::function<int(const QString&)>& write) {
    const char* dest_path = job->dest.path;
    const QString dest = QString::fromUtf8(dest_path);
    if (dest.isEmpty()) return ND_PRINT_FAILED;
    QString name = QString::fromUtf8(job->part.c_str());
    std::unique_ptr<QTemporaryFile> own;
    if (name.isEmpty()) {
        own =
            std::make_unique<QTemporaryFile>(QFileInfo(dest).absolutePath() + "/.print-XXXXXX.ps");
        if (!own->open()) return ND_PRINT_WRITE_FAILED;
        own->close();
        name = own->fileName();
    }
    int r = write(name);
    if (r != ND_PRINT_OK) return r;
    mode_t mode;
    struct stat st;
    if (::stat(dest_path, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(name.toUtf8().constData(), mode) != 0 || !sync_file(name))
        return ND_PRINT_WRITE_FAILED;
    if (ndcore_file_replace(name.toUtf8().constData(), dest_path, nullptr) != 0)
        return ND_PRINT_WRITE_FAILED;
    if (own) own->setAutoRemove(false);
    return ND_PRINT_OK;
}

// pdf_whole: the PDF file at path was written whole: it begins as a PDF
// does and ends with the offset of its cross-reference table and the end
// mark, the table standing at that offset. A file the writer could not
// write every byte of is cut short (or empty) and fails.
static bool pdf_whole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 size = f.size();
    if (size < 16 || f.read(5) != "%PDF-") return false;
    const qint64 tail_size = std::min<qint64>(size, 64);
    if (!f.seek(size - tail_size)) return false;
    const QByteArray tail = f.read(tail_size);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0) return false;
    const QList<QByteArray> words = tail.mid(at + 9).simplified().split(' ');
    if (words.size() != 2 || words[1] != "%%EOF") return false;
    bool number = false;
    const qint64 xref = words[0].toLongLong(&number);
    if (!number || xref <= 0 || xref >= size - tail_size + at) return false;
    return f.seek(xref) && f.read(4) == "xref";
}

// write_pdf: the PDF that render writes into the file it is given, made in
// a work folder, checked whole and copied into part; ND_PRINT_OK,
// ND_PRINT_WORK_FAILED when it could not be made whole in the work folder,
// or ND_PRINT_WRITE_FAILED when it could not be copied into part.
static int write_pdf(const QString& part, const std::function<bool(const QString&)>& render) {
    QTemporaryDir work;
    if (!work.isValid()) return ND_PRINT_WORK_FAILED;
    const QString pdf = work.path() + "/page.pdf";
    if (!render(pdf) || !pdf_whole(pdf)) return ND_PRINT_WORK_FAILED;
    return ndcore_file_copy(QFile::encodeName(pdf).constData(),
                            QFile::encodeName(part).constData()) == 0
               ? ND_PRINT_OK
               : ND_PRINT_WRITE_FAILED;
}

// wants_pdf: a file named with the ".pdf" extension (any case) is written
// as PDF, as the print dialog's file entry offers; any other name holds
// PostScript.
static bool wants_pdf(const char* path) {
    const size_t n = std::strlen(path);
    return n >= 4 && strcasecmp(path + n - 4, ".pdf") == 0;
}

// pdf_printer: printer set to write PDF into path.
static void pdf_printer(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

// print_to_file: the picture in the job's file: as PDF for a PDF name,
// else as PostScript: rendered as PDF into a work folder, converted by
// Ghostscript into the file.
static int print_to_file(const NdPrintJob* job, const NdPrintDoc* doc, QPrinter& printer,
                         const QImage& image) {
    if (!job->dest.path[0]) return ND_PRINT_FAILED;
    // a file holds every copy as a page of its own
    if (wants_pdf(job->dest.path))
        return replace_file(job, [&](const QString& part) {
            return write_pdf(part, [&](const QString& pdf) {
                pdf_printer(printer, pdf);
                return print_pages(printer, image, doc->page, job->copies);
            });
        });
    QTemporaryDir work;
    if (!work.isValid()) return ND_PRINT_WORK_FAILED;
    const QString pdf = work.path() + "/page.pdf";
    pdf_printer(printer, pdf);
    if (!print_pages(printer, image, doc->page, job->copies) || !pdf_whole(pdf))
        return ND_PRINT_WORK_FAILED;
    return replace_file(job, [&](const QString& part) {
        int r = run_ghostscript(pdf, part);
        if (r == ND_PRINT_OK && QFileInfo(part).size() <= 0) r = ND_PRINT_GHOSTSCRIPT_FAILED;
        return r;
    });
}

// ---------------------------------------------------------------------------
// Text

// The sizes of printed text, in points: as large as kTextLargest while the
// longest line fits; below kTextSmallest the page is turned when the line
// fits better across the other way. Lines are kTextLeading times the size
// apart.
static const double kTextLargest = 10.0, kTextSmallest = 7.0, kTextLeading = 1.2;
// The advance of a Courier character, in ems; its ascent above the
// baseline (the top of the highest letter) in ems.
static const double kCourierAdvance = 0.6, kCourierAscent = 0.63;

// TEXT_PAGES: how lines of text lie on pages, in points from the paper's
// top-left corner.
struct TEXT_PAGES {
    int orient = 0;                  // 0 portrait, 1 landscape
    double paper_w = 0, paper_h = 0; // the paper as turned
    double left = 0, top = 0;        // the first line's box
    double size = kTextLargest;      // the font's size
    double leading = 0;              // from one baseline to the next
    int per_page = 1;                // lines a page holds
};

// text_pages: the layout of lines of up to longest characters of advance
// ems each on the settings' paper, turned as orient says (-1: as the
// settings say) unless turning it is the only way to keep the text
// readable.
static TEXT_PAGES text_pages(const ND_PRINT_SETTINGS& s, int orient, int longest, double advance) {
    const QSizeF paper = page_size(s).size(QPageSize::Point);
    // a negative margin (a printer that reaches past the paper's edge)
    // leaves no margin on its side
    const double l = std::max(0.0, s.margin[0]), t = std::max(0.0, s.margin[1]);
    const double r = std::max(0.0, s.margin[2]), b = std::max(0.0, s.margin[3]);
    auto lay = [&](int o) {
        TEXT_PAGES p;
        p.orient = o;
        const bool wide = o == 1;
        p.paper_w = wide ? std::max(paper.width(), paper.height())
                         : std::min(paper.width(), paper.height());
        p.paper_h = wide ? std::min(paper.width(), paper.height())
                         : std::max(paper.width(), paper.height());
        double w = p.paper_w - l - r, h = p.paper_h - t - b;
        p.left = l;
        p.top = t;
        if (w <= 0 || h <= 0) {
            // margins that leave no room: the whole paper
            w = p.paper_w;
            h = p.paper_h;
            p.left = p.top = 0;
        }
        p.size = longest > 0 ? std::min(kTextLargest, w / (advance * longest)) : kTextLargest;
        p.leading = p.size * kTextLeading;
        p.per_page = std::max(1, (int)std::floor(h / p.leading));
        return p;
    };
    if (orient < 0) orient = s.orient == 1 ? 1 : 0;
    TEXT_PAGES p = lay(orient);
    if (p.size < kTextSmallest) {
        TEXT_PAGES turned = lay(1 - orient);
        if (turned.size > p.size) p = turned;
    }
    return p;
}

// page_lines: the lines each page prints, by index: the first headings
// lines (the column headings of a table) at the top of every page and the
// others after them, as many as the page holds. Headings that leave a page
// no room for anything else print once, as any line.
static std::vector<std::vector<size_t>> page_lines(size_t count, int per_page, int headings) {
    std::vector<std::vector<size_t>> pages;
    size_t head = headings > 0 ? (size_t)headings : 0;
    if (head >= (size_t)per_page || head > count) head = 0;
    const size_t room = (size_t)per_page - head;
    size_t next = head;
    do {
        std::vector<size_t> page;
        for (size_t i = 0; i < head; i++)
            page.push_back(i);
        for (size_t k = 0; k < room && next < count; k++)
            page.push_back(next++);
        pages.push_back(std::move(page));
    } while (next < count);
    return pages;
}

// longest_line: the most characters a line has.
static int longest_line(const std::vector<QString>& lines) {
    int n = 0;
    for (const QString& line : lines)
        n = std::max(n, (int)line.size());
    return n;
}

// ps_string: the line as a PostScript string in ISO Latin-1 ("(...)"):
// characters beyond it as '?', the string's own delimiters and anything
// not printable escaped.
static std::string ps_string(const QString& line) {
    std::string out = "(";
    for (QChar qc : line) {
        unsigned c = qc.unicode() <= 0xFF ? qc.unicode() : '?';
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 32 || c > 126) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c < 32 ? 32u : c);
            out += octal;
        } else {
            out += (char)c;
        }
    }
    return out + ")";
}

// ps_number: a length in points as PostScript reads it (a decimal point
// whatever the locale).
static std::string ps_number(double v) {
    return QString::number(v, 'f', 2).toStdString();
}

// write_ps_text: the lines as a PostScript document of text in path, the
// first headings lines on every page, copies times over; ND_PRINT_OK or
// ND_PRINT_WRITE_FAILED.
static int write_ps_text(const QString& path, const std::vector<QString>& lines,
                         const TEXT_PAGES& p, int copies, int headings) {
    const std::vector<std::vector<size_t>> layout = page_lines(lines.size(), p.per_page, headings);
    const int pages = (int)layout.size();
    std::string ps;
    char buf[256];
    ps += "%!PS-Adobe-3.0\n%%Creator: Tarvex\n";
    std::snprintf(buf, sizeof buf, "%%%%Pages: %d\n%%%%BoundingBox: 0 0 %d %d\n", pages * copies,
                  (int)std::ceil(p.paper_w), (int)std::ceil(p.paper_h));
    ps += buf;
    ps += p.orient == 1 ? "%%Orientation: Landscape\n" : "%%Orientation: Portrait\n";
    ps += "%%DocumentNeededResources: font Courier\n%%EndComments\n";
    // Courier with the Latin-1 letters at their codes, and the hyphen at
    // '-' (the Latin-1 vector puts a minus sign there, which a reader of
    // the file would take for another character)
    ps += "%%BeginProlog\n"
          "/Courier findfont dup length dict begin\n"
          "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
          "  /Encoding ISOLatin1Encoding 256 array copy dup 45 /hyphen put def\n"
          "currentdict end /Courier-Latin1 exch definefont pop\n"
          "/L { moveto show } bind def\n"
          "%%EndProlog\n";
    ps += "%%BeginSetup\n<< /PageSize [" + ps_number(p.paper_w) + " " + ps_number(p.paper_h) +
          "] >> setpagedevice\n%%EndSetup\n";
    const double first = p.paper_h - p.top - p.size * kCourierAscent;
    int number = 0;
    for (int copy = 0; copy < copies; copy++) {
        for (int page = 0; page < pages; page++) {
            number++;
            std::snprintf(buf, sizeof buf, "%%%%Page: %d %d\n", number, number);
            ps += buf;
            ps += "/Courier-Latin1 findfont " + ps_number(p.size) + " scalefont setfont\n";
            const std::vector<size_t>& on = layout[(size_t)page];
            for (size_t k = 0; k < on.size(); k++) {
                const QString& line = lines[on[k]];
                if (line.isEmpty()) continue;
                ps += ps_string(line) + " " + ps_number(p.left) + " " +
                      ps_number(first - (double)k * p.leading) + " L\n";
            }
            ps += "showpage\n";
        }
    }
    ps += "%%Trailer\n%%EOF\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return ND_PRINT_WRITE_FAILED;
    const bool ok = f.write(ps.data(), (qint64)ps.size()) == (qint64)ps.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError ? ND_PRINT_OK : ND_PRINT_WRITE_FAILED;
}

// print_text_pages: the lines on the printer in its fixed-pitch font,
// laid out as text_pages says for that font, the first headings lines on
// every page; pages times over each page (copies the printer cannot make
// itself).
static bool print_text_pages(QPrinter& printer, const std::vector<QString>& lines,
                             const ND_PRINT_SETTINGS& s, int orient, int repeats, int headings) {
    QFont font("Courier");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(100);
    // the font's advance and ascent in ems, as the printer sets it
    QFontMetricsF m(font, &printer);
    const double k = printer.resolution() / 72.0;
    const double advance = m.horizontalAdvance(QChar('M')) / k / 100.0;
    const double ascent = m.ascent() / k / 100.0;
    const TEXT_PAGES p = text_pages(s, orient, longest_line(lines), advance > 0 ? advance : 0.6);
    printer.setPageOrientation(p.orient == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    font.setPointSizeF(p.size);
    QPainter g;
    if (!g.begin(&printer)) return false;
    g.setFont(font);
    g.setPen(Qt::black);
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const std::vector<std::vector<size_t>> layout = page_lines(lines.size(), p.per_page, headings);
    bool ok = true;
    for (int r = 0; r < repeats && ok; r++)
        for (size_t page = 0; page < layout.size() && ok; page++) {
            if (r > 0 || page > 0) ok = printer.newPage();
            const std::vector<size_t>& on = layout[page];
            for (size_t n = 0; n < on.size() && ok; n++) {
                const double y = p.top + p.size * ascent + (double)n * p.leading;
                g.drawText(QPointF(paper.left() + p.left * k, paper.top() + y * k), lines[on[n]]);
            }
        }
    return g.end() && ok;
}

// print_text: the job of a document that prints as text, the first
// headings lines on every page.
static int print_text(const NdPrintJob* job, const NdPrintDoc* doc,
                      const std::vector<QString>& lines, int headings) {
    if (job->dest.kind == ND_DEST_FILE) {
        if (!job->dest.path[0]) return ND_PRINT_FAILED;
        if (wants_pdf(job->dest.path))
            return replace_file(job, [&](const QString& part) {
                return write_pdf(part, [&](const QString& pdf) {
                    QPrinter printer(QPrinter::HighResolution);
                    page_layout(printer, doc->page, job->orient);
                    pdf_printer(printer, pdf);
                    return print_text_pages(printer, lines, doc->page, job->orient, job->copies,
                                            headings);
                });
            });
        const TEXT_PAGES p =
            text_pages(doc->page, job->orient, longest_line(lines), kCourierAdvance);
        return replace_file(job, [&](const QString& part) {
            return write_ps_text(part, lines, p, job->copies, headings);
        });
    }
    QPrinter printer(QPrinter::HighResolution);
    page_layout(printer, doc->page, job->orient);
    if (!job->printer_name.isEmpty()) printer.setPrinterName(job->printer_name);
    int repeats = 1;
    if (printer.supportsMultipleCopies())
        printer.setCopyCount(job->copies);
    else
        repeats = job->copies;
    return print_text_pages(printer, lines, doc->page, job->orient, repeats, headings)
               ? ND_PRINT_OK
               : ND_PRINT_FAILED;
}

void ndvgm_print_work_folder(char* out, size_t size) {
    if (!out || size == 0) return;
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    ndcore_strlcpy(out, folder.constData(), size);
}

int ndvgm_print_job_run(ND_PRINT_JOB handle) {
    NdPrintJob* job = jobs().find(handle);
    NdPrintDoc* doc = job ? docs().find(job->doc) : nullptr;
    if (!doc) return ND_PRINT_FAILED;
    s_printing++;
    int result = ND_PRINT_FAILED;
    QImage image;
    std::vector<QString> lines;
    int headings = 0;
    if (!doc->has_area && nd_text_lines(doc->widget, lines, &headings)) {
        result = print_text(job, doc, lines, headings);
    } else if (picture(*doc, image)) {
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
    if (ndtest_queued_dialogs()) {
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
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, nd_dialog_parent());
    const int answer = dialog->exec();
    delete dialog.data();
    if (answer != QDialog::Accepted) return 0;
    QPageLayout layout = printer.pageLayout();
    s_defaults.orient = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    QPageSize::PageSizeId id = layout.pageSize().id();
    s_defaults.paper_type = id == QPageSize::Letter ? 1
                            : id == QPageSize::A4   ? 15
                                                    : s_defaults.paper_type;
    return 1;
}
