// ndgw.cpp - message boxes, the directory chooser and the file picker over
// Qt's standard dialogs. Each opens over the program's active window (or
// its main window), so that a window manager keeps it in front of the
// window that waits for it; it is made on the heap, so that a parent
// destroyed while it runs takes it along without a double free. Under the
// test driver each of them takes its answer from the driver's queues and
// records what it showed.

#include "platform/toolkit/nd_handle.h"
#include "platform/toolkit/nd_file_dialog.h"
#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndtest.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <filesystem>

// An empty title is looked up as the default title each time the alert runs, so a later change of
// the default reaches it. owned is false only for the static information alert, which must never
// be deleted.
struct NdAlert {
    int kind = NDGW_ALERT_INFO;
    std::string title;
    int beep = 0;
    bool owned = true;
};

// The alert table; the information alert is added once and never freed.
static NdHandleTable<NdAlert, ND_ALERT>& alerts() {
    // Made on the heap and never destroyed, so an alert call made while static objects are being
    // torn down at exit still finds the table.
    static auto* table = new NdHandleTable<NdAlert, ND_ALERT>;
    return *table;
}

// Nothing needs setting up: each dialog calls ndcore_init itself when no application object exists
// yet.
int ndgw_init() {
    return 1;
}
int ndgw_init_dialogs() {
    return 1;
}
void ndgw_exit() {}

// The title of alerts configured without one; empty: the program's name.
static std::string& default_title() {
    static std::string title;
    return title;
}

void ndgw_alert_default_title(const char* title) {
    default_title() = title ? title : "";
}

// Both statics are set up on the first call, and later calls return the same handle. Configuring
// it therefore changes the alert for every caller that shares it.
ND_ALERT ndgw_alert_info() {
    static NdAlert info{NDGW_ALERT_INFO, "", 1, false};
    static ND_ALERT handle = alerts().add(&info);
    return handle;
}

ND_ALERT ndgw_alert_new(int kind) {
    auto* a = new NdAlert;
    a->kind = kind;
    ND_ALERT h = alerts().add(a);
    // Without a handle nobody could free the alert later, so it is deleted here. The null returned
    // can still be run, as an information box.
    if (!h) delete a;
    return h;
}

void ndgw_alert_configure(ND_ALERT handle, const char* title, int beep) {
    NdAlert* a = alerts().find(handle);
    if (!a) return;
    // A null title keeps the old one, while "" clears it and brings the default title back. beep
    // is overwritten on every call.
    if (title) a->title = title;
    a->beep = beep;
}

void ndgw_alert_free(ND_ALERT handle) {
    // The entry is looked up before it is removed, because owned decides whether it may go at all.
    // A stale handle finds nothing and is ignored.
    NdAlert* a = alerts().find(handle);
    if (a && a->owned) delete alerts().remove(handle);
}

// A stale alert shows as a plain information box, as a null one does.
int ndgw_alert_run(ND_ALERT handle, const char* text) {
    NdAlert* a = alerts().find(handle);
    int kind = a ? a->kind : NDGW_ALERT_INFO;
    // own refers to the stored string, not a copy, so it is read only before exec(): the event
    // loop there can run code that configures or frees the alert. kind is copied for the same
    // reason, as it is needed afterwards.
    const std::string& own = a && !a->title.empty() ? a->title : default_title();
    // The driver is asked before any application object is made, so a queued answer needs no GUI.
    if (ndtest_queued_dialogs()) {
        int answer = 0;
        if (!ndtest_take_alert(kind, text ? text : "", &answer, own.c_str()))
            ndtest_fail("message box of kind %d opened with no queued answer: \"%s\"", kind,
                        text ? text : "");
        return answer;
    }
    if (!QApplication::instance()) ndcore_init();
    if (a && a->beep) QApplication::beep();
    QString title =
        !own.empty() ? QString::fromUtf8(own.c_str()) : QApplication::applicationDisplayName();
    // The QPointer turns null if the parent is destroyed during exec() and takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(nd_dialog_parent());
    box->setText(QString::fromUtf8(text ? text : ""));
    box->setWindowTitle(title);
    struct B {
        const char* label;
        QMessageBox::ButtonRole role;
        int answer;
    };
    std::vector<B> buttons;
    switch (kind) {
    case NDGW_ALERT_ERROR:
        box->setIcon(QMessageBox::Critical);
        buttons = {{"OK", QMessageBox::AcceptRole, NDGW_OK}};
        break;
    case NDGW_ALERT_YES_NO:
        box->setIcon(QMessageBox::Question);
        buttons = {{"Yes", QMessageBox::YesRole, NDGW_YES}, {"No", QMessageBox::NoRole, NDGW_NO}};
        break;
    case NDGW_ALERT_YES_NO_CANCEL:
        box->setIcon(QMessageBox::Question);
        buttons = {{"Yes", QMessageBox::YesRole, NDGW_YES},
                   {"No", QMessageBox::NoRole, NDGW_NO},
                   {"Cancel", QMessageBox::RejectRole, NDGW_CANCEL}};
        break;
    case NDGW_ALERT_CONTINUE_CANCEL:
        box->setIcon(QMessageBox::Warning);
        buttons = {{"Continue", QMessageBox::AcceptRole, NDGW_CONTINUE},
                   {"Cancel", QMessageBox::RejectRole, NDGW_CANCEL}};
        break;
    default:
        box->setIcon(QMessageBox::Information);
        buttons = {{"OK", QMessageBox::AcceptRole, NDGW_OK}};
        break;
    }
    // Pairs each button with the number it returns, since clickedButton() gives back only the
    // button.
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const B& b : buttons)
        made.push_back({box->addButton(QString::fromUtf8(b.label), b.role), b.answer});
    // The first button listed is the one Enter presses, so the order of the lists above matters:
    // Yes comes before No. Every case lists at least one button, so front() is valid, and
    // addButton made a QPushButton, so the cast holds.
    box->setDefaultButton(static_cast<QPushButton*>(made.front().first));
    box->exec();
    int answer = 0;
    // If the box is gone, clicked is null, the loop matches nothing and answer stays 0. The delete
    // below then does nothing.
    QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
    for (auto& [btn, value] : made)
        if (clicked && btn == clicked) answer = value;
    delete box.data();
    // No button has the number 0, so 0 means that none was clicked. The fallback then gives 1 (No)
    // for kind 2, 3 (Cancel) for kinds 3 and 4, and 1 (OK) for kinds 0 and 1.
    if (answer) return answer;
    // closed without a button: the most cautious answer
    return kind == NDGW_ALERT_YES_NO          ? NDGW_NO
           : kind >= NDGW_ALERT_YES_NO_CANCEL ? NDGW_CANCEL
                                              : NDGW_OK;
}

// The whole of name is kept, and it need not exist: "data" with the current folder "/work" gives
// "/work/data". The error_code forms are used so that a failure gives "." and does not throw.
char* ndgw_default_dir(const char* name, char* out, size_t size) {
    std::error_code ec;
    std::filesystem::path p =
        name && *name ? std::filesystem::absolute(name, ec) : std::filesystem::current_path(ec);
    ndcore_strlcpy(out, ec ? "." : p.string().c_str(), size);
    return out;
}

int ndgw_dir_dialog_run(const char* title, const char* start, char* out, size_t size) {
    if (ndtest_queued_dialogs()) {
        std::string folder;
        int picked = 0;
        if (!ndtest_take_dir(title, folder, &picked)) {
            ndtest_fail("directory chooser \"%s\" opened with no queued answer",
                        title ? title : "");
            return 0;
        }
        if (picked) ndcore_strlcpy(out, folder.c_str(), size);
        return picked;
    }
    if (!QApplication::instance()) ndcore_init();
    QPointer<QFileDialog> d =
        new QFileDialog(nd_dialog_parent(), QString::fromUtf8(title ? title : ""),
                        QString::fromUtf8(start ? start : ""));
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly, true);
    const int answer = d->exec();
    // d is tested after exec() because the parent may have destroyed the dialog. An empty dir
    // stands for cancelled from here on.
    QString dir = answer == QDialog::Accepted && d && !d->selectedFiles().isEmpty()
                      ? d->selectedFiles().front()
                      : QString();
    delete d.data();
    if (dir.isEmpty()) return 0;
    // A folder too long for out is reported as 0, like a cancel, though out then holds the cut
    // text.
    return ndcore_strlcpy(out, dir.toUtf8().constData(), size) ? 1 : 0;
}

// multi overrules save, and save overrules must_exist. nd_file_dialog_setup and nd_file_typed_name
// both ask here, so the picker's mode and the added suffix agree.
bool nd_file_new_name(const NDGW_FILE_REQUEST& r) {
    return !r.multi && (r.save || !r.must_exist);
}

// Only the last path part is searched for a dot: with suffix "tvx", "/a.b/plan" becomes
// "/a.b/plan.tvx", while "/a.b/plan.tif" stays. A name that the dialog has already given the
// suffix holds a dot, so it is not added twice.
std::string nd_file_typed_name(const NDGW_FILE_REQUEST& r, const std::string& path) {
    if (!nd_file_new_name(r) || !r.default_suffix || !*r.default_suffix) return path;
    std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name.find('.') != std::string::npos) return path;
    std::string suffix = r.default_suffix;
    return suffix[0] == '.' ? path + suffix : path + "." + suffix;
}

// suffix_of: a default suffix as QFileDialog wants it, without the dot.
static QString suffix_of(const char* s) {
    QString q = QString::fromUtf8(s ? s : "");
    return q.startsWith('.') ? q.mid(1) : q;
}

void nd_file_dialog_setup(QFileDialog& d, const NDGW_FILE_REQUEST& r) {
    d.setWindowTitle(QString::fromUtf8(r.title ? r.title : ""));
    QString filter = QString::fromUtf8(r.filter ? r.filter : "");
    QStringList filters = filter.split(";;", Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        // filter_index counts from 1 and the list from 0: with two filters, 2 selects filters[1],
        // while 0 or 3 falls back to the first.
        int first = r.filter_index > 0 && r.filter_index <= filters.size() ? r.filter_index : 1;
        d.selectNameFilter(filters[first - 1]);
    }
    if (r.folder && *r.folder) d.setDirectory(QString::fromUtf8(r.folder));
    if (nd_file_new_name(r)) {
        // a name that may be new: typed, or the one proposed
        d.setFileMode(QFileDialog::AnyFile);
        d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        d.setDefaultSuffix(suffix_of(r.default_suffix));
        // In open mode the button would read Open, which does not suit a name that may not exist
        // yet.
        if (!r.save) d.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    } else {
        d.setFileMode(r.multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        d.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // Comes after setDirectory, so that a relative name is taken in the folder set above.
    if (r.name && *r.name) d.selectFile(QString::fromUtf8(r.name));
}

int ndgw_file_dialog(const NDGW_FILE_REQUEST& r, std::vector<std::string>& paths,
                     int* chosen_filter) {
    paths.clear();
    int first = r.filter_index > 0 ? r.filter_index : 1;
    // Set before anything opens, so the caller gets a usable filter number even after a cancel.
    if (chosen_filter) *chosen_filter = first;
    if (ndtest_queued_dialogs()) {
        int picked = 0, filter = 0;
        if (!ndtest_take_files(r, paths, &picked, &filter)) {
            ndtest_fail("file picker \"%s\" opened with no queued answer", r.title ? r.title : "");
            return 0;
        }
        if (chosen_filter && filter > 0) *chosen_filter = filter;
        return picked;
    }
    if (!QApplication::instance()) ndcore_init();
    QPointer<QFileDialog> d = new QFileDialog(nd_dialog_parent());
    nd_file_dialog_setup(*d, r);
    const int answer = d->exec();
    if (answer == QDialog::Accepted && d) {
        for (const QString& f : d->selectedFiles())
            paths.push_back(nd_file_typed_name(r, f.toUtf8().constData()));
        // The position found is from 0 and is reported from 1, so the second filter gives 2. A
        // filter not in the list gives -1 and leaves the starting number.
        int at = d->nameFilters().indexOf(d->selectedNameFilter());
        if (chosen_filter && at >= 0) *chosen_filter = at + 1;
    }
    delete d.data();
    return paths.empty() ? 0 : 1;
}
