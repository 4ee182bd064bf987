// ndres_file.h - the parsed GUI resource file, shared by the toolkit's own
// modules (not by the system, which goes through ndres.h).
//
// The resource file is XML:
//   <resources>
//     <module name="zo_main">
//       <window name="zo_main_win" title="..." w="800" h="600" layout="vbox">
//         <menubar ref="zo_main_menu"/>
//         <push text="OK" x="10" y="10" w="80" h="24"/>
//         <group layout="hbox"> <radio text="1-D"/> ... </group>
//       </window>
//       <menubar name="zo_main_menu">
//         <menu label="File"> <item id="101" label="Open..."/> <separator/> </menu>
//         (an item may be hidden="1"; a submenu <menu> may carry an id)
//       </menubar>
//       <strings name="StrL1"> <s n="106">Text</s> </strings>
//       <font name="ann0" face="DejaVu Sans" size="10" bold="0" italic="0"/>
//     </module>
//   </resources>
// A window's children are its control elements in document order; a group's
// children are nested. <menubar>, <item> and <option> elements of a control
// are not children.
//
// Texts: every attribute value and element text is read with its escapes
// turned into characters: \n a line break, \t a tab, \\ a backslash (any
// other backslash stays as written). XML folds a real line break inside an
// attribute into a space, so a label of two lines is written
// text="First line\nsecond line".
//
// Charts: <chart title="Lane '1'" xtitle="Rf" ytitle="O.D." kind="5"
// flags="0x8000" x="10" y="10" w="400" h="240"/> gives a chart's first
// state (ndtkit.h, Charts): its title, the titles of its x and y axes
// (xtitle, ytitle; lines split at \n), its kind (1 bars, 2 markers, 5
// lines; any other value or none: bars) and its option bits (flags, in
// decimal or as 0x hexadecimal; none: 0). It is placed like every control.
// Its table, axes, labels and colours come from the program.
//
// The default button: the <push> marked default="1" (the first such one of
// the window when several are). Return anywhere in the window presses it,
// as a click would, while it is shown and enabled, except where the key has
// a use of its own: a push button with the focus presses itself, and a
// multi-line <textarea> takes the line break. A window without one leaves
// Return to its callback. Dialogs mark their OK button so.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct NdResNode {
    std::string tag;
    std::map<std::string, std::string> attrs;
    std::string text; // the element's own text content
    std::vector<NdResNode> kids;
    int line = 0;

    const char* attr(const char* key, const char* dflt = "") const;
    int attr_int(const char* key, int dflt = 0) const;
    bool has(const char* key) const { return attrs.count(key) != 0; }
};

// nd_res_find: the element <tag name="name"> of a module, or null.
const NdResNode* nd_res_find(const char* module, const char* tag, const char* name);
// nd_res_is_control: true when tag names a control class (a window child).
bool nd_res_is_control(const std::string& tag);
// nd_res_error: reports a resource problem on standard error and keeps it
// as the last error text.
void nd_res_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
