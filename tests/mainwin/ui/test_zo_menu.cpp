// The main window's menus as the user meets them: each installation's menu
// bar and pull-downs after their first opening, every updater's enabling,
// labels and checks over the states of the information record, and the
// shortcuts, pressed in the main window, reaching the dispatcher.

#include "mainwin/ui/zo_menu.h"

#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_stat.h"
#include "core/zo_argv.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The pull-downs and submenus the tables open, in the order a user might.
const int kEntries[] = {1, 2, 3, 4, 5, 6, 7, 9};
const int kSubmenus[] = {102, 106, 121, 122, 1128, 131, 132, 134, 135, 139, 143, 1104, 152, 1113};

std::vector<int> s_reached;
void Hook(ND_WIDGET, int id, int) {
    s_reached.push_back(id);
}

class Menus : public MainWindow {
  protected:
    void start(int single_mode, int elisa = 0, int developer = 0, int zebra = 0) {
        open(single_mode, elisa, 0, zebra, developer);
        info = zo_get_info_ptr();
        ASSERT_EQ(zo_menu_config(win, info), 0);
    }
    void TearDown() override {
        zo_cmd_set_hook(nullptr);
        zo_set_state(SELECTING);
        // nothing to save when the window closes
        if (info) info->img_edited = 0;
        if (info && info->img_ptr) info->img_ptr->cm_changed = 0;
        // blocks the tests hung on the record go back before the window does
        if (info && info->blot_grid) {
            kx_free(info->blot_grid);
            info->blot_grid = nullptr;
        }
        if (info && info->regions) info->regions->next = nullptr;
        MainWindow::TearDown();
    }
    // Items of entry pos (0: submenu id) once the user opened it.
    std::vector<int> ids(int pos, int submenu = 0) {
        std::vector<int> out;
        for (const auto& it :
             submenu ? ndtest_open_submenu(win, submenu) : ndtest_open_menu(win, pos))
            out.push_back(it.id);
        return out;
    }
    // Every item of every pull-down the bar still has, as the user sees it
    // after opening each in turn.
    std::map<int, NDTEST_MENU_ITEM> shown() {
        std::map<int, NDTEST_MENU_ITEM> out;
        ND_MENU bar = ndvgm_window_menubar(win);
        for (int pos : kEntries)
            if (ndvgm_menubar_goto(bar, pos))
                for (const auto& it : ndtest_open_menu(win, pos))
                    out[it.id] = it;
        for (int id : kSubmenus)
            if (ndvgm_menu_find(bar, id))
                for (const auto& it : ndtest_open_submenu(win, id))
                    out[it.id] = it;
        return out;
    }

  public:
    void image() { load_image(64, 48, 1); }

  protected:
    ZO_INFO* info = nullptr;
};

// ---------------------------------------------------------------------------
// Installations: the menu bar and the pull-downs that differ, after every
// pull-down has been opened once, and the shortcut texts shown.

const std::vector<int> kFile = {101, 102, 103, 104, 105, 106, 115, 107, 119, 120, 108, 109, 110};
const std::vector<int> kFileElisa = {101, 102, 103, 104, 105, 106, 115, 107, 109, 110};
const std::vector<int> kAnalysis = {131, 132, 133, 136,  137,  138, 1370,
                                    134, 135, 139, 2014, 2170, 2180};
const std::vector<int> kReport = {152, 1113, 153, 154, 155, 156, 157, 1530, 1120};
const std::vector<std::string> kBar = {"&File", "&Edit",   "&Image", "&Analysis",
                                       "&View", "&Report", "&Help",  "Tesk"};

struct INSTALL_ROW {
    const char* name;
    int single_mode, elisa, developer;
    std::vector<std::string> bar;
    std::vector<int> file, analysis, objects, lanes, report, tesk;
    std::map<int, std::string> keys; // shortcut texts beyond the common ones
    std::vector<int> no_keys;        // common shortcuts the installation lacks
};

const std::map<int, std::string> kCommonKeys = {
    {101, "Ctrl-O"},  {104, "Ctrl-S"}, {107, "Ctrl-P"}, {1001, "Ctrl-T"}, {1003, "Ctrl-J"},
    {1012, "Ctrl-W"}, {136, "Ctrl-A"}, {137, "Ctrl-D"}, {1071, "Ctrl-F"}, {1073, "Ctrl-Q"},
    {1083, "Ctrl-Y"}, {163, "Ctrl-E"}, {142, "Ctrl-V"}, {153, "Ctrl-Z"},  {161, "F1"}};

const std::vector<int> kObjects = {1071, 14, 1072, 1073, 1074, 1075, 1076, 1077};

const INSTALL_ROW kInstalls[] = {
    {"1-D",
     SM_1D,
     0,
     0,
     kBar,
     kFile,
     kAnalysis,
     kObjects,
     {1081, 1082, 1083},
     kReport,
     {10},
     {{10, "F7"}},
     {}},
    {"2-D",
     SM_2D,
     0,
     0,
     kBar,
     kFile,
     kAnalysis,
     kObjects,
     {1081, 1082, 1083},
     kReport,
     {11},
     {{11, "F8"}},
     {}},
    // one mode: no mode submenu; plates are neither quantified, marked nor
    // measured with the densitometry tool
    {"colony",
     SM_COLONY,
     0,
     0,
     kBar,
     kFile,
     {132, 133, 136, 137, 138, 1370, 134, 135, 139, 2014, 2170, 2180},
     {1071, 14, 1072},
     {1081, 1082},
     kReport,
     {10, 11, 12, 13},
     {{10, "F7"}, {11, "F8"}, {12, "F9"}, {13, "F10"}},
     {1073, 1083}},
    {"blot",
     SM_BLOT,
     0,
     0,
     kBar,
     kFile,
     kAnalysis,
     kObjects,
     {1081, 1082, 1083},
     kReport,
     {12},
     {{12, "F9"}},
     {}},
    {"all modes",
     SM_ALL,
     0,
     0,
     kBar,
     kFile,
     kAnalysis,
     kObjects,
     {1081, 1082, 1083},
     kReport,
     {10, 11, 12, 13},
     {{10, "F7"}, {11, "F8"}, {12, "F9"}, {13, "F10"}},
     {}},
    // strips without the developer switch: no Edit or Image entry, only
    // Define, the objects and the strip commands under Analysis, and the
    // Report pull-down emptied (its ten leading items are more than it has)
    {"ELISA",
     SM_BLOT,
     1,
     0,
     {"&File", "&Analysis", "&View", "&Report", "&Help", "Tesk"},
     kFileElisa,
     {133, 134, 2180},
     kObjects,
     {},
     {},
     {12},
     {{12, "F9"}},
     {136, 137, 1083, 153}},
    {"ELISA developer",
     SM_BLOT,
     1,
     1,
     kBar,
     kFileElisa,
     {131, 132, 133, 136, 137, 138, 1370, 134, 139, 2180},
     kObjects,
     {},
     kReport,
     {12},
     {{12, "F9"}},
     {1083}},
};

class InstallMenus : public Menus, public ::testing::WithParamInterface<INSTALL_ROW> {};

TEST_P(InstallMenus, OffersItsOwnItemsAndShortcuts) {
    const INSTALL_ROW& row = GetParam();
    start(row.single_mode, row.elisa, row.developer);
    EXPECT_EQ(ndtest_menubar_labels(win), row.bar);
    shown();
    // a second round sees the menus as the first left them
    std::map<int, NDTEST_MENU_ITEM> items = shown();
    EXPECT_EQ(ids(1), row.file);
    EXPECT_EQ(ids(4), row.analysis);
    EXPECT_EQ(ids(0, 134), row.objects);
    if (ndvgm_menu_find(ndvgm_window_menubar(win), 135)) {
        EXPECT_EQ(ids(0, 135), row.lanes);
    }
    EXPECT_EQ(ids(6), row.report);
    EXPECT_EQ(ids(9), row.tesk);
    EXPECT_EQ(ids(0, 106), (std::vector<int>{1011, 1012})) << "no scanner, no camera";
    if (ndvgm_menu_find(ndvgm_window_menubar(win), 1128)) {
        EXPECT_EQ(ids(0, 1128), (std::vector<int>{1129, 1130}));
    }

    std::map<int, std::string> keys = kCommonKeys;
    for (int id : row.no_keys)
        keys.erase(id);
    for (const auto& [id, text] : row.keys)
        keys[id] = text;
    std::map<int, std::string> seen;
    for (const auto& [id, it] : items)
        if (!it.shortcut.empty()) seen[id] = it.shortcut;
    EXPECT_EQ(seen, keys);
}

std::string row_name(const char* name) {
    std::string out;
    for (const char* c = name; *c; c++)
        out += isalnum((unsigned char)*c) ? *c : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Installations, InstallMenus, ::testing::ValuesIn(kInstalls),
                         [](const auto& info) { return row_name(info.param.name); });

TEST_F(Menus, OneDInstallationHasOneBatchItem) {
    start(SM_1D);
    auto tesk = ndtest_open_menu(win, 9);
    ASSERT_EQ(tesk.size(), 1u);
    EXPECT_EQ(tesk[0].id, 10);
    EXPECT_EQ(tesk[0].label, "1-D!");
    EXPECT_EQ(tesk[0].shortcut, "F7");
}

// ---------------------------------------------------------------------------
// Updaters over the states of the record. Each row sets a state, opens
// every pull-down and checks the items it names: enabled (1/0), and the
// label and check mark where given.

struct EXPECT_ITEM {
    int id, enabled;
    const char* label = nullptr;
    int checked = -1;
};

void PrintTo(const INSTALL_ROW& row, std::ostream* os) {
    *os << row.name;
}

struct STATE_ROW {
    const char* name;
    int single_mode;
    std::function<void(Menus*, ZO_INFO*)> set;
    std::vector<EXPECT_ITEM> items;
};

void PrintTo(const STATE_ROW& row, std::ostream* os) {
    *os << row.name;
}

void expect_items(const std::map<int, NDTEST_MENU_ITEM>& items,
                  const std::vector<EXPECT_ITEM>& want) {
    for (const EXPECT_ITEM& w : want) {
        auto it = items.find(w.id);
        ASSERT_NE(it, items.end()) << "item " << w.id;
        EXPECT_EQ(it->second.enabled, w.enabled) << "item " << w.id;
        if (w.label) {
            EXPECT_EQ(it->second.label, w.label) << "item " << w.id;
        }
        if (w.checked >= 0) {
            EXPECT_EQ(it->second.checked, w.checked) << "item " << w.id;
        }
    }
}

void modes(ZO_INFO* info, int analysis, int selection) {
    info->analysis_mode = analysis;
    info->selection_mode = selection;
}

// A blot grid of 2 x 2 cells, defined.
void blot_grid(ZO_INFO* info) {
    info->blot_hdr->num_rows = info->blot_hdr->num_cols = 2;
    info->blot_grid = (BLOT_CELL*)kx_alloc_msg(4 * sizeof(BLOT_CELL));
    info->define_grid_done = 1;
}

SPOT_REGION s_plate;

// One plate, selected, found, with three colonies of which one is selected.
void one_plate(ZO_INFO* info) {
    s_plate = SPOT_REGION{};
    s_plate.f = 1u | 2u;
    s_plate.num_spots = 3;
    s_plate.num_sel_spots = 1;
    info->regions->next = &s_plate;
    info->num_colony_regions = 1;
    info->num_sel_regions = 1;
}

const STATE_ROW kStates[] = {
    {"no image",
     SM_ALL,
     [](Menus*, ZO_INFO*) {},
     {{101, 1},
      {102, 1},
      {103, 0},
      {104, 0},
      {105, 0},
      {106, 1},
      {115, 1},
      {107, 0},
      {109, 0},
      {110, 1, "E&xit"},
      {1001, 1},
      {1003, 1},
      {1004, 1},
      {1011, 1},
      {1012, 0},
      {112, 0},
      {113, 0},
      {114, 1},
      {121, 0},
      {1127, 0},
      {1128, 0},
      {1129, 0},
      {128, 1},
      {131, 1},
      {1051, 1},
      {1052, 1},
      {1053, 1},
      {1054, 1},
      {132, 1},
      {1061, 1, "&Bands"},
      {1062, 1, "Standards"},
      {1063, 1},
      {133, 0, "De&fine Lanes..."},
      {134, 0, "&Bands"},
      {141, 0},
      {142, 0, nullptr, 1},
      {163, 0},
      {143, 0},
      {1101, 0},
      {1104, 0},
      {10001, 0},
      {152, 0, "&All Bands"},
      {1113, 0, "&Selected Bands"},
      {1120, 1},
      {154, 0},
      {161, 1},
      {7161, 1},
      {7162, 1},
      {162, 1},
      {10, 0},
      {11, 0},
      {12, 0},
      {13, 0},
      {2180, 0}}},
    // Save stays off while nothing changed
    {"image loaded",
     SM_ALL,
     [](Menus* m, ZO_INFO*) { m->image(); },
     {{103, 1},
      {104, 0},
      {105, 1},
      {107, 1},
      {109, 1},
      {121, 1},
      {1031, 1},
      {1042, 1},
      {1127, 1},
      {1128, 1},
      {1129, 1},
      {1130, 1},
      {130, 1},
      {133, 1},
      {134, 1},
      {141, 1},
      {142, 1, nullptr, 1},
      {163, 1},
      {143, 1},
      {1101, 1},
      {1102, 1},
      {1103, 1},
      {10018, 1},
      {152, 1},
      {154, 1},
      {157, 1},
      {1530, 1},
      {153, 0},
      {10, 1},
      {11, 0},
      {12, 0},
      {13, 0},
      {151, 0},
      {150, 0},
      {2170, 0}}},
    {"changed, overlays off, zoomed in fully",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         info->img_edited = 1;
         info->annot_off = 1;
         info->img_ptr->zoom = 10;
     },
     {{104, 1}, {142, 1, nullptr, 0}, {1101, 0}, {1102, 1}}},
    {"annotations changed, zoomed out fully",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         info->img_ptr->cm_changed = 1;
         info->img_ptr->zoom = -10;
     },
     {{104, 1}, {1101, 1}, {1102, 0}}},
    // a panel is open: only Exit, Resolution, zoom and Help stay
    {"panel open",
     SM_ALL,
     [](Menus* m, ZO_INFO*) {
         m->image();
         zo_set_state(1);
     },
     {{101, 0},  {102, 0},  {103, 0},  {104, 0},  {105, 0},   {106, 0}, {115, 0}, {107, 0},
      {109, 0},  {110, 1},  {1001, 0}, {112, 0},  {114, 0},   {121, 0}, {128, 1}, {131, 0},
      {1051, 0}, {132, 0},  {1061, 0}, {133, 0},  {141, 0},   {142, 0}, {163, 0}, {143, 1},
      {1101, 1}, {1102, 1}, {1103, 1}, {1104, 1}, {10001, 1}, {152, 0}, {154, 0}, {1120, 1},
      {161, 1},  {7161, 1}, {7162, 1}, {162, 1},  {10, 0},    {2014, 0}}},
    {"bands, objects",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_BANDS, ZO_SEL_OBJECTS);
         info->find_bands_done = 1;
         info->num_sel_bands = 1;
     },
     {{112, 1},
      {113, 1},
      {136, 1, "&Add Bands..."},
      {137, 1, "&Delete Bands"},
      {1370, 1, "&Filter Bands..."},
      {138, 0},
      {135, 0},
      {1071, 0},
      {14, 1},
      {1072, 1},
      {1073, 1},
      {1074, 1},
      {1075, 1},
      {1076, 0},
      {1077, 0},
      {139, 1},
      {1091, 1, "To Selected Band"},
      {1092, 0},
      {1094, 0},
      {2014, 1},
      {151, 1},
      {150, 1},
      {1114, 1}}},
    // the normalisation offers nothing without one band selected or a
    // normalisation to undo, and editing the filtered bands needs bands
    {"bands, none selected",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_BANDS, ZO_SEL_OBJECTS);
         info->find_bands_done = 1;
     },
     {{139, 0}, {1091, 0}, {1094, 0}, {2014, 1}}},
    {"bands, a normalisation to undo",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_BANDS, ZO_SEL_OBJECTS);
         info->find_bands_done = 1;
         info->band_hdr->norm_band_ii = 2.0;
     },
     {{139, 1}, {1091, 0}, {1094, 1}}},
    {"bands, none found",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_BANDS, ZO_SEL_OBJECTS);
     },
     {{139, 0}, {2014, 0}}},
    {"spots, a region without spots found",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_SPOTS, ZO_SEL_OBJECTS);
         info->spot_region_done = 1;
     },
     {{14, 1}, {2014, 0}}},
    {"bands, standards",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_BANDS, ZO_SEL_STANDARDS);
         info->find_bands_done = 1;
         info->num_sel_band_lines = 1;
         info->band_hdr->norm_band_ii = 2.0;
     },
     {{113, 0},
      {136, 1, "&Add Standards..."},
      {137, 1, "&Delete Standards"},
      {138, 1},
      {139, 0},
      {1094, 1},
      {14, 0}}},
    {"bands, lanes",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_BANDS, ZO_SEL_LANES);
         info->find_bands_done = 1;
         info->num_sel_lanes = 1;
     },
     {{113, 1},
      {136, 0, "&Add"},
      {137, 1, "&Delete Lanes"},
      {135, 1},
      {1071, 1},
      {1073, 1},
      {1081, 1, "Background..."},
      {1082, 1, "Boundaries..."},
      {1083, 1},
      {153, 1},
      {1063, 1}}},
    {"spots, objects",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_SPOTS, ZO_SEL_OBJECTS);
         info->find_spots_done = 1;
         info->spot_region_done = 1;
         info->num_sel_spots = 2;
         info->spot_region_hdr->num_spots = 5;
     },
     {{112, 1},
      {113, 1},
      {133, 1, "De&fine Spot Region..."},
      {134, 1, "&Spots"},
      {136, 1, "&Add Spots..."},
      {137, 1, "&Delete Spots"},
      {1370, 1, "&Filter Spots..."},
      {1061, 1, "&Spots"},
      {1063, 0},
      {1071, 1},
      {14, 1},
      {1072, 0},
      {1073, 1},
      {1074, 0},
      {135, 0},
      {139, 0},
      {152, 1, "&All Spots"},
      {1113, 1, "&Selected Spots"},
      {151, 1},
      {150, 1},
      {11, 1},
      {10, 0}}},
    // lanes selection in spots mode: nothing to delete
    {"spots, lanes",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_SPOTS, ZO_SEL_LANES);
         info->find_spots_done = 1;
     },
     {{136, 1, "&Add"}, {137, 0, "&Delete Lanes"}}},
    {"blots, objects",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_BLOTS, ZO_SEL_OBJECTS);
         blot_grid(info);
         info->num_sel_cells = 1;
     },
     {{112, 1},
      {113, 1},
      {133, 1, "De&fine Blot Grid..."},
      {134, 1, "&Cells"},
      {136, 0, "&Add Cells..."},
      {137, 1, "&Delete Cells"},
      {1370, 1, "&Filter Cells..."},
      {14, 1},
      {1072, 1},
      {1077, 1},
      {1073, 0},
      {1071, 0},
      {139, 1},
      {1091, 1, "To Selected Cell"},
      {1092, 1},
      {1093, 1},
      {1094, 0},
      {2014, 1},
      {152, 1, "&All Cells"},
      {151, 1},
      {150, 1},
      {12, 1},
      {10, 0}}},
    {"blots, a deleted cell and a normalisation row",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_BLOTS, ZO_SEL_OBJECTS);
         blot_grid(info);
         info->blot_grid[3].flags = CELL_DELETED;
         info->blot_hdr->norm_row_idx = 2;
     },
     {{136, 1}, {137, 0}, {139, 1}, {1091, 0}, {1094, 1}}},
    {"colonies, plates",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_COLONIES, ZO_SEL_PLATES);
         one_plate(info);
     },
     {{112, 1},
      {113, 1},
      {133, 1, "De&fine Colony Plates..."},
      {134, 1, "&Colonies"},
      {136, 1, "&Add Plates..."},
      {137, 1, "&Delete Plates"},
      {1370, 1, "&Filter Colonies..."},
      {1062, 0, "Standards"},
      {135, 1},
      {1081, 1, "Save Layout..."},
      {1082, 1, "Name Plate..."},
      {1071, 1},
      {14, 0},
      {1072, 1},
      {2014, 1},
      {151, 1},
      {150, 1},
      {13, 1}}},
    {"colonies, objects",
     SM_ALL,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_COLONIES, ZO_SEL_OBJECTS);
         one_plate(info);
     },
     {{112, 1},
      {113, 1},
      {136, 1, "&Add Colonies..."},
      {137, 1, "&Delete Colonies"},
      {14, 1},
      {1071, 0},
      {1072, 1},
      {1073, 0},
      {1076, 0},
      {135, 0}}},
    // a colony installation names its plans in use with their keys; a
    // plan without a name keeps the item's own label
    {"colony plans",
     SM_COLONY,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_COLONIES, ZO_SEL_OBJECTS);
         info->tesk_plans[0].bInUse = 1;
         std::snprintf(info->tesk_plans[0].stdset_name2, 31, "Gel");
         info->tesk_plans[1].bInUse = 1;
         info->tesk_plans[3].bInUse = 1;
         info->tesk_plans[3].How_obtain = 1;
     },
     {{10, 1, "Gel F7!"},
      {11, 1, "2-D!"},
      {12, 0, "Blot!"},
      {13, 1, "Colony!"},
      {1062, 1, "Plates"}}},
    {"colony plan named",
     SM_COLONY,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_COLONIES, ZO_SEL_OBJECTS);
         info->tesk_plans[3].bInUse = 1;
         std::snprintf(info->tesk_plans[3].stdset_name2, 31, "Count plates");
     },
     {{13, 1, "Count plates"}}},
    // the 2-D installation's mode item follows the state; others stay
    {"2-D, panel open",
     SM_2D,
     [](Menus* m, ZO_INFO* info) {
         m->image();
         modes(info, ZO_SPOTS, ZO_SEL_OBJECTS);
         zo_set_state(1);
     },
     {{1052, 0}, {1051, 1}, {1053, 1}, {11, 0}}},
};

class StateMenus : public Menus, public ::testing::WithParamInterface<STATE_ROW> {};

TEST_P(StateMenus, UpdatersFollowTheRecord) {
    const STATE_ROW& row = GetParam();
    start(row.single_mode);
    row.set(this, info);
    expect_items(shown(), row.items);
}

INSTANTIATE_TEST_SUITE_P(States, StateMenus, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return row_name(info.param.name); });

// The colony plan is switched on under View > Options, which the Tesk menu
// says while the plan's item is greyed for it; a plan in use runs.
TEST_F(Menus, AColonyPlanNotInUseSaysWhereToSwitchItOn) {
    start(SM_COLONY);
    image();
    modes(info, ZO_COLONIES, ZO_SEL_OBJECTS);
    info->tesk_plans[3].How_obtain = 1;
    auto status = [] {
        char text[512] = "";
        ndtkit_widget_text(zo_get_status_line(), text, sizeof text);
        return std::string(text);
    };
    for (int in_use : {0, 1}) {
        SCOPED_TRACE(in_use);
        info->tesk_plans[3].bInUse = in_use;
        mh_status_clear(zo_get_status_line(), 1);
        expect_items(shown(), {{13, in_use, "Colony!"}});
        if (in_use) {
            EXPECT_EQ(status(), "");
        } else {
            EXPECT_NE(status().find("tick \"In use\" in View > Options"), std::string::npos)
                << status();
        }
    }
}

TEST_F(Menus, ColonyInstallationReadsPlates) {
    start(SM_COLONY, 0, 0, 1);
    image();
    modes(info, ZO_COLONIES, ZO_SEL_PLATES);
    one_plate(info);
    expect_items(shown(), {{1061, 1, "&Embryos"},
                           {1062, 1, "Plates"},
                           {135, 1, "Plates"},
                           {133, 1, "De&fine Embryo Plates..."},
                           {134, 1, "Embryos"},
                           {1370, 1, "&Filter Embryos..."},
                           {152, 1, "&All Embryos"},
                           {1113, 1, "&Selected Embryos"},
                           {2170, 1}});
}

// Page Setup is decided on every opening: a first opening while a panel is
// up does not leave it off.
TEST_F(Menus, PageSetupFollowsEveryOpening) {
    start(SM_1D);
    zo_set_state(1);
    expect_items(shown(), {{115, 0}});
    zo_set_state(SELECTING);
    expect_items(shown(), {{115, 1}});
}

TEST_F(Menus, PhotoPrinterEntryLabelsOrHidesPrintPhoto) {
    struct {
        const char* value; // null: no entry
        int visible;
        const char* label;
    } rows[] = {{"ROLL", 1, "Print &Video"},
                {"sheet", 1, "Print P&hoto"},
                {"Laser", 0, nullptr},
                {nullptr, 0, nullptr}};
    start(SM_1D);
    image();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value ? r.value : "absent");
        if (r.value) {
            ASSERT_EQ(kx_put_inientry(INI_PHOTOPRINTER, 0, r.value), 1);
        } else {
            write_file(install->writeable() + "tarvexw.ini", "[ZO34]\n");
        }
        auto items = shown();
        EXPECT_EQ(items[120].visible, r.visible);
        if (r.label) {
            EXPECT_EQ(items[120].label, r.label);
            EXPECT_EQ(items[120].enabled, 1);
        }
    }
}

// In a strip installation the DAS panel shows while a blot run can start.
TEST_F(Menus, DasPanelFollowsTheBlotRun) {
    start(SM_BLOT, 1);
    ASSERT_NE(S_daspanel_ptr, nullptr);
    ndvgm_window_show(win);
    modes(info, ZO_BLOTS, ZO_SEL_OBJECTS);
    expect_items(shown(), {{12, 1}});
    EXPECT_TRUE(ndvgm_is_visible(S_daspanel_ptr));
    zo_set_state(1);
    expect_items(shown(), {{12, 0}});
    EXPECT_FALSE(ndvgm_is_visible(S_daspanel_ptr));
}

TEST_F(Menus, ElisaMenusDropTheirItemsOnce) {
    start(SM_BLOT, 1, 1);
    image();
    modes(info, ZO_BLOTS, ZO_SEL_OBJECTS);
    info->blot_hdr->f = BLOT_COMPOSITE;
    auto items = shown();
    expect_items(items, {{134, 1, "&Blots"}, {2180, 1}, {107, 1}});
    EXPECT_EQ(items.count(119) + items.count(120) + items.count(108), 0u);
    info->blot_hdr->f = 0;
    expect_items(shown(), {{107, 0}});
}

// ---------------------------------------------------------------------------
// Shortcuts pressed in the main window reach the dispatcher with their id,
// or nothing where the installation has none. The menus are brought up to
// date only when they open; a key is answered whatever its item last
// showed, and the dispatcher's own checks decide: every pull-down is looked
// at with no image first (most items then disabled), and the keys are
// pressed with no image, with an image changed, and with a panel open.

struct KEY {
    int key, ch, id;
};

const int F7 = NDKEY_F1 + 6, F8 = NDKEY_F1 + 7, F9 = NDKEY_F1 + 8, F10 = NDKEY_F1 + 9;

// every key of every installation; with Ctrl where a character
const KEY kKeys[] = {{NDKEY_CHAR, 'o', 101},
                     {NDKEY_CHAR, 's', 104},
                     {NDKEY_CHAR, 'p', 107},
                     {NDKEY_CHAR, 't', 1001},
                     {NDKEY_CHAR, 'j', 1003},
                     {NDKEY_CHAR, 'w', 1012},
                     {NDKEY_CHAR, 'a', 136},
                     {NDKEY_CHAR, 'd', 137},
                     {NDKEY_CHAR, 'f', 1071},
                     {NDKEY_CHAR, 'q', 1073},
                     {NDKEY_CHAR, 'y', 1083},
                     {NDKEY_CHAR, 'e', 163},
                     {NDKEY_CHAR, 'v', 142},
                     {NDKEY_CHAR, 'z', 153},
                     {F7, 0, 10},
                     {F8, 0, 11},
                     {F9, 0, 12},
                     {F10, 0, 13},
                     {NDKEY_F1, 0, 161}};

// the commands that need no image (idle), and none at all (Help)
const std::vector<int> kWithoutImage = {101, 1001, 1003, 1012, 10, 11, 12, 13, 161};

struct KEYS_ROW {
    const char* name;
    int single_mode, elisa, zebra, nsf;
    std::vector<int> without; // ids of kKeys the installation has no key for
};

void PrintTo(const KEYS_ROW& row, std::ostream* os) {
    *os << row.name;
}

const KEYS_ROW kKeyRows[] = {
    {"1-D", SM_1D, 0, 0, 0, {11, 12, 13}},
    {"2-D", SM_2D, 0, 0, 0, {10, 12, 13}},
    {"NSF", SM_2D, 0, 0, 1, {10, 12, 13}},
    // the densitometry item goes when the plates submenu first opens
    {"colony", SM_COLONY, 0, 0, 0, {1073, 1083}},
    {"zebra", SM_COLONY, 0, 1, 0, {1073, 1083}},
    {"blot", SM_BLOT, 0, 0, 0, {10, 11, 13}},
    // no Add, Delete or Report items; the lanes submenu goes when the
    // Analysis pull-down first opens
    {"strips", SM_BLOT, 1, 0, 0, {136, 137, 1083, 153, 10, 11, 13}},
    {"all modes", SM_ALL, 0, 0, 0, {}},
};

class KeyMenus : public Menus, public ::testing::WithParamInterface<KEYS_ROW> {
  protected:
    // press: every key in turn; the ids that reached the dispatcher
    std::vector<int> press() {
        std::vector<int> reached;
        for (const KEY& k : kKeys) {
            s_reached.clear();
            ndtest_window_key(win, k.key, k.ch, k.key == NDKEY_CHAR ? NDMOD_CTRL : 0);
            EXPECT_LE(s_reached.size(), 1u) << k.id;
            for (int id : s_reached) {
                EXPECT_EQ(id, k.id) << "key " << k.key << " '" << (char)k.ch << "'";
                reached.push_back(id);
            }
        }
        return reached;
    }
    // expected: the ids of kKeys the installation has that pass filter
    std::vector<int> expected(const std::function<bool(int)>& filter) {
        const std::vector<int>& without = GetParam().without;
        std::vector<int> out;
        for (const KEY& k : kKeys)
            if (std::find(without.begin(), without.end(), k.id) == without.end() && filter(k.id))
                out.push_back(k.id);
        return out;
    }
};

TEST_P(KeyMenus, ShortcutsReachTheDispatcherWhateverTheirItemsShowed) {
    const KEYS_ROW& row = GetParam();
    open(row.single_mode, row.elisa, row.nsf, row.zebra);
    info = zo_get_info_ptr();
    ASSERT_EQ(zo_menu_config(win, info), 0);
    ndvgm_window_show(win);
    zo_cmd_set_hook(Hook);
    auto needs_no_image = [](int id) {
        return std::find(kWithoutImage.begin(), kWithoutImage.end(), id) != kWithoutImage.end();
    };
    // F1 is given when the Help pull-down first opens
    const std::vector<int> before = press();
    EXPECT_EQ(std::count(before.begin(), before.end(), 161), 0);

    shown();
    EXPECT_EQ(press(), expected(needs_no_image)) << "no image";
    image();
    info->img_edited = 1;
    EXPECT_EQ(press(), expected([](int) { return true; })) << "an image changed";
    zo_set_state(ADDING);
    EXPECT_EQ(press(), expected([](int id) { return id == 161; })) << "a panel open";
    zo_set_state(SELECTING);
    info->img_edited = 0;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyMenus, ::testing::ValuesIn(kKeyRows),
                         [](const auto& info) { return row_name(info.param.name); });

} // namespace
