// The alternate-layout panel and the layout information panel through the
// test driver: titles, the empty database, the developer's manual-grid
// box, a choice renaming the assays of its alias, Cancel, and the
// information labels.

#include "assays/ui/zo_chlayout.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/assays/strip_tables.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string title_of(ND_WIDGET w) {
    char t[256];
    ndvgm_window_get_title(w, t, sizeof t);
    return t;
}
// For an option list this gives the text of the entry now chosen, which is how the tests read the
// list's entries.
std::string text_of(ND_WIDGET w) {
    char t[256];
    ndtkit_widget_text(w, t, sizeof t);
    return t;
}

// The tests drive modal panels: an answer is queued first, then zo_activate_chlayout opens the
// panel and the queued handler works its widgets by child index while the call is still running.
// Child 0 is the layout list, 1 accepts, 2 cancels, 3 is the manual-grid box and 4 opens the
// information panel. Handlers copy what they see into locals of the test, which are checked once
// the call has returned.
class ChLayout : public MainWindow {
  protected:
    // Called first by each test in place of a SetUp, because the developer flag has to be given
    // when the window is opened. The layout tables, the list of choices and the job are global, so
    // they are emptied here to keep one test's data out of the next.
    void start(int developer) {
        open(SM_BLOT, 1, 0, 0, developer);
        zo_ElisaDB_reset();
        zo_layout_choices_reset();
        zo_razerir_reset();
    }
    void TearDown() override {
        zo_ElisaDB_reset();
        MainWindow::TearDown();
    }
};

TEST_F(ChLayout, AChoiceBecomesTheCurrentLayoutAndRenamesItsAlias) {
    start(0);
    // an empty database: nothing to choose from
    ndtest_answer_alert(MH_OK);
    ndtest_clear_alerts();
    // Neither 0 nor 1, so the 0 expected below shows that the call writes the flag even when there
    // is nothing to choose from.
    int manual = -1;
    EXPECT_EQ(zo_activate_chlayout(win, 1, "x", &manual), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "There are no Layouts defined.");
    EXPECT_EQ(manual, 0);

    zo_layout_choices_reset();
    // Wide comes first in the tables but second in the list, which goes by the number of antigens:
    // Kit8 has 11 dots less 3 controls, 8, and Wide has 12.
    strip_tables(
        {strip_layout("Wide", "W", "apddbcrl", 14), strip_layout("Kit8", "K", "mkgdbrct", 11)});
    // a job of three strips, two naming the alias in either case
    const std::string job =
        "<GROUP ID=\"RazeRir\"><GROUP TYPE=\"Instrument\" ID=\"I\"><GROUP ID=\"P\">"
        "<GROUP TYPE=\"Assay\" ID=\"x\"><GROUP TYPE=\"Results\"><GROUP><PARAM "
        "ID=\"ImgBlotStripPath\">"
        "a.jpg</PARAM></GROUP></GROUP></GROUP><GROUP TYPE=\"Assay\" ID=\"X\"><GROUP "
        "TYPE=\"Results\">"
        "<GROUP><PARAM ID=\"ImgBlotStripPath\">b.jpg</PARAM></GROUP></GROUP></GROUP>"
        "<GROUP TYPE=\"Assay\" ID=\"Y\"><GROUP TYPE=\"Results\"><GROUP><PARAM "
        "ID=\"ImgBlotStripPath\">"
        "c.jpg</PARAM></GROUP></GROUP></GROUP></GROUP></GROUP></GROUP>";
    write_file(install->file("job.xml"), job);
    ASSERT_EQ(xml_parseRazeRir(install->file("job.xml").c_str()), 0);

    std::string seen_title;
    std::vector<std::string> entries;
    int box = -1;
    ndtest_answer_modal([&](ND_WIDGET w) {
        seen_title = title_of(w);
        ND_WIDGET list = ndres_child(w, 0);
        // The text can only be read for the chosen entry, so each one is chosen in turn. This
        // moves the selection, and the entry wanted has to be chosen again afterwards.
        for (int i = 0; i < ndtkit_option_count(list); i++) {
            ndtkit_option_set_index(list, i);
            entries.push_back(text_of(list));
        }
        box = ndvgm_is_visible(ndres_child(w, 3));
        // Entry 1 is Wide, after Kit8 with its fewer antigens.
        ndtest_choose(list, 1);
        ndtest_press_child(w, 1);
    });
    EXPECT_EQ(zo_activate_chlayout(win, 1, "X", &manual), 1);
    EXPECT_EQ(seen_title, "Select an Alternate Layout for X");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].substr(0, 13), "     8   Kit8");
    EXPECT_EQ(box, 0);
    EXPECT_STREQ(zo_elisa_current_layout()->cLayout, "Wide");
    EXPECT_EQ(s_iElisaDots, 14);
    EXPECT_EQ(manual, 0);
    // The alias given was "X", and the assay "x" is renamed too, so the match ignores case. "Y"
    // keeps its ID.
    EXPECT_STREQ(zo_XML_assay(0)->cID, "Wide");
    EXPECT_STREQ(zo_XML_assay(1)->cID, "Wide");
    EXPECT_STREQ(zo_XML_assay(2)->cID, "Y");
    EXPECT_EQ(zo_elisa_matchlayout(zo_XML_assay(1)->cID, 0), 0);

    // Cancel changes nothing; the strip on screen has its own title
    ndtest_answer_modal([&](ND_WIDGET w) {
        seen_title = title_of(w);
        // Chooses Kit8 before cancelling, so that Wide still being current shows that the
        // selection was dropped and not merely left as it was.
        ndtest_choose(ndres_child(w, 0), 0);
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(zo_activate_chlayout(win, 0, "", &manual), 0);
    EXPECT_EQ(seen_title, "Select a Layout for this strip"); // the language's text 23
    EXPECT_STREQ(zo_elisa_current_layout()->cLayout, "Wide");
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(ChLayout, TheDeveloperChoosesTheManualGrid) {
    start(1);
    strip_tables({strip_layout("Wide", "W", "apddbcrl", 14)});
    int manual = -1, box = -1;
    ndtest_answer_modal([&](ND_WIDGET w) {
        box = ndvgm_is_visible(ndres_child(w, 3));
        // The box has to be pressed before the panel is accepted; its state comes back through
        // manual, apart from the return value, which only says that a layout was chosen.
        ndtest_press_child(w, 3);
        ndtest_press_child(w, 1);
    });
    EXPECT_EQ(zo_activate_chlayout(win, 0, "", &manual), 1);
    EXPECT_EQ(box, 1);
    EXPECT_EQ(manual, 1);
}

TEST_F(ChLayout, TheInformationPanelShowsTheLayout) {
    start(0);
    strip_tables({strip_layout("Kit8", "Borrelia", "mkgdbrct", 16, {"k-eight", "kit 8"}),
                  strip_layout("Wide", "W", "apddbcrl", 14)});
    std::vector<std::string> labels, row0, row15, alias2;
    std::string info_title;
    // The -1 values can't pass for a visibility of 0 or 1, so a handler that never ran fails the
    // checks.
    int second = -1, aliases = -1, row16 = -1, alias3 = -1;
    ndtest_answer_modal([&](ND_WIDGET w) {
        // the information button of the list's second entry (Kit8: 13
        // antigens, after Wide's 12)
        ndtest_choose(ndres_child(w, 0), 1);
        // Queued from inside the outer handler and before child 4 is pressed, since that press
        // opens the information panel and needs its answer ready.
        ndtest_answer_modal([&](ND_WIDGET info) {
            info_title = title_of(info);
            for (int c = 1; c <= 7; c++)
                labels.push_back(text_of(ndres_child(info, c)));
            second = ndvgm_is_visible(ndres_child(info, 9));
            aliases = ndvgm_is_visible(ndres_child(info, 10));
            // The dot rows start at child 11, each with a number, a kind and a name. The last of
            // Kit8's 16 dots is row 15, child 26, so child 27 has to be hidden.
            for (int k = 0; k < 3; k++) {
                row0.push_back(text_of(ndres_child(ndres_child(info, 11), k)));
                row15.push_back(text_of(ndres_child(ndres_child(info, 11 + 15), k)));
            }
            row16 = ndvgm_is_visible(ndres_child(info, 11 + 16));
            for (int k = 0; k < 2; k++)
                alias2.push_back(text_of(ndres_child(ndres_child(info, 42), k)));
            // Child 42 is the second alias row, and with two aliases the next one has to be
            // hidden.
            alias3 = ndvgm_is_visible(ndres_child(info, 43));
            ndtest_press_child(info, 0);
        });
        ndtest_press_child(w, 4);
        // The list is still open once the information panel has closed. Cancelling it makes the
        // outer call return 0.
        ndtest_press_child(w, 2);
    });
    int manual = 0;
    EXPECT_EQ(zo_activate_chlayout(win, 0, "", &manual), 0);
    EXPECT_EQ(info_title, "Layout Information");
    // The counts add up to the dots given to strip_layout: 3 controls and 13 antigens make 16.
    EXPECT_EQ(labels, (std::vector<std::string>{"Layout:        Kit8", "Assay:         Borrelia",
                                                "Manufacturer:  Mikrogren", "Part Number:  PN-7",
                                                "# of Controls:  3", "# of Antigens:  13",
                                                "# of Aliases:   2"}));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(aliases, 1);
    // Row numbers count from 1 while the dot names of the test tables count from 0, hence 01
    // beside b0 and 16 beside b15.
    EXPECT_EQ(row0, (std::vector<std::string>{"01", "Control", "b0"}));
    EXPECT_EQ(row15, (std::vector<std::string>{"16", "Antigen", "b15"}));
    EXPECT_EQ(row16, 0);
    EXPECT_EQ(alias2, (std::vector<std::string>{"02", "kit 8"}));
    EXPECT_EQ(alias3, 0);
    EXPECT_EQ(ndtest_pending(), 0);
}

} // namespace
