// File identities: what tells a file again under a later mount, and the
// stand-in for a disk whose driver makes up its numbers by look-up.

#include "platform/win/win_file.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string id_of(const std::string& path) {
    std::string id;
    win_file_id(path.c_str(), &id);
    return id;
}

// number_of: the file number of an identity (its second field).
std::string number_of(const std::string& id) {
    const size_t from = id.find(':') + 1;
    return id.substr(from, id.find(':', from) - from);
}

struct Ids {
    int before;
    explicit Ids(int ids) : before(win_set_ids(ids)) {}
    ~Ids() { win_set_ids(before); }
};

TEST(WinFile, AnIdentityTellsAFileAgainOnlyWhereALaterMountCannotRepeatIt) {
    TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b");
    write_file(a, "a");
    write_file(b, "b");
    // a disk that keeps its numbers and birth times: the same file after a
    // mount, under every name a rename gives it
    const std::string kept = id_of(a);
    win_ids_mount_again();
    EXPECT_TRUE(win_same_file(id_of(a), kept));
    const struct {
        const char* what;
        int ids;
    } anew[] = {{"a disk that numbers its files anew", WIN_IDS_ANEW},
                {"a driver that numbers by look-up", WIN_IDS_BY_NAME}};
    for (const auto& c : anew) {
        SCOPED_TRACE(c.what);
        const Ids ids(c.ids);
        win_ids_mount_again();
        const std::string before = id_of(a);
        EXPECT_TRUE(win_same_file(id_of(a), before));
        EXPECT_FALSE(win_same_file(id_of(b), before));
        ASSERT_EQ(win_rename_file(a.c_str(), dir.file("c").c_str()), 0);
        EXPECT_TRUE(win_same_file(id_of(dir.file("c")), before)) << "renamed under one mount";
        ASSERT_EQ(win_rename_file(dir.file("c").c_str(), a.c_str()), 0);
        win_ids_mount_again();
        EXPECT_FALSE(win_same_file(id_of(a), before)) << "under another mount";
        EXPECT_NE(id_of(a), "");
    }
}

TEST(WinFile, ADriverNumberingByLookUpGivesANameItsNumberAgain) {
    // as exFAT through FUSE: the number a name is looked up under is the
    // number it gets again after the next mount, and a file renamed onto a
    // name takes that name's; no second name is given
    TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b");
    write_file(a, "a");
    write_file(b, "b");
    const Ids ids(WIN_IDS_BY_NAME);
    win_ids_mount_again();
    const std::string na = number_of(id_of(a)), nb = number_of(id_of(b));
    EXPECT_NE(na, nb);
    ASSERT_EQ(win_move_file(b.c_str(), a.c_str()), 0);
    EXPECT_EQ(number_of(id_of(a)), nb) << "a file keeps its number under one mount";
    win_ids_mount_again();
    EXPECT_EQ(number_of(id_of(a)), na) << "and takes the name's after the next";
    EXPECT_NE(win_link_file(a.c_str(), b.c_str()), 0);
}

} // namespace
