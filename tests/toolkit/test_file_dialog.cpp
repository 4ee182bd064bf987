// The real file picker, as the toolkit sets Qt's dialog up for a request:
// a destination takes a new name (typed, or the proposed one) with the
// default suffix added, an existing-file picker cannot accept a missing
// one. The dialog is Qt's own widget dialog, typed into as a user would.

#include "platform/toolkit/nd_file_dialog.h"
#include "platform/toolkit/ndgw.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

// accept_button: the dialog's Open or Save button.
QPushButton* accept_button(QFileDialog& d) {
    for (QDialogButtonBox* box : d.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// typed: the path the dialog hands back when the user types name (null:
// leaves the proposed one) and accepts; "" when it cannot be accepted.
std::string typed(const NDGW_FILE_REQUEST& r, const char* name) {
    QFileDialog d;
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    nd_file_dialog_setup(d, r);
    d.show();
    QApplication::processEvents();
    auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
    if (!edit) return "no name field";
    if (name) {
        edit->selectAll();
        edit->insert(QString::fromUtf8(name));
    }
    QApplication::processEvents();
    QPushButton* ok = accept_button(d);
    if (!ok) return "no accept button";
    if (!ok->isEnabled()) return "";
    ok->click();
    QApplication::processEvents();
    if (d.result() != QDialog::Accepted || d.selectedFiles().size() != 1) return "";
    return d.selectedFiles()[0].toUtf8().constData();
}

TEST(FileDialog, TakesWhatTheRequestAllows) {
    test_app();
    TempDir d;
    write_file(d.file("old.tvx"), "x");
    NDGW_FILE_REQUEST r;
    r.title = "Destination image...";
    r.folder = d.path().c_str();
    r.name = "gel.tvx"; // proposed
    r.filter = "TVX Files (*.tvx);;All Files (*.*)";
    r.default_suffix = ".tvx";
    const struct {
        int must_exist;
        const char* name; // null: the proposed name
        const char* want; // "": refused
    } cases[] = {
        {0, nullptr, "gel.tvx"},   {0, "plate7", "plate7.tvx"},
        {0, "old.tvx", "old.tvx"}, {0, "scan.tif", "scan.tif"},
        {1, "old.tvx", "old.tvx"}, {1, "plate7.tvx", ""},
        {1, nullptr, ""}, // the proposed name does not exist either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "(proposed)") +
                     (c.must_exist ? " must exist" : " may be new"));
        r.must_exist = c.must_exist;
        r.save = !c.must_exist;
        EXPECT_EQ(typed(r, c.name), *c.want ? d.file(c.want) : "");
    }
}

} // namespace
