// resolution_steps.h - the steps of a test that gives an analysed image a
// new resolution in the main window and reads the text report: Image >
// Resolution with the question about the sizes found answered and the
// dialog typed, the report's text, its header values and its rows keyed
// by the object's centre.
#pragma once

#include "core/mh_alert.h"
#include "mainwin/ui/zo_cmd.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// give_resolution: Image > Resolution on the open image: the question
// about the sizes found answered (MH_YES or MH_NO), then, unless it was
// No, the dialog given dpi in both fields and OK (null: Cancel).
inline void give_resolution(ND_WIDGET win, int answer, const char* dpi) {
    ndtest_answer_alert(answer);
    if (answer != MH_NO)
        ndtest_answer_modal([dpi](ND_WIDGET w) {
            if (!dpi) {
                ndtest_press_child(w, 3);
                return;
            }
            ndtest_type(ndres_child(w, 0), dpi);
            ndtest_type(ndres_child(w, 1), dpi);
            ndtest_press_child(w, 2);
        });
    ndtest_menu(win, ZO_CMD_RESOLUTION);
    EXPECT_EQ(ndtest_pending(), 0);
}

// text_report: the text of Report > Text; its window closed.
inline std::string text_report(ND_WIDGET win) {
    ndtest_menu(win, ZO_CMD_TEXT_REPORT);
    ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win");
    EXPECT_NE(rep, nullptr);
    if (!rep) return std::string();
    const std::string text = ndtest_text_area(ndres_child(rep, 1));
    ndtest_press_child(rep, 2);
    return text;
}

// report_from: the report from the line that starts with first on, without
// the date, time and image name above it, to compare.
inline std::string report_from(const std::string& text, const char* first) {
    const size_t at = text.find(first);
    return at == std::string::npos ? text : text.substr(at);
}

// header_number: the number after "label: " in the report's header; NaN
// when the label is missing.
inline double header_number(const std::string& text, const std::string& label) {
    const size_t at = text.find("\n" + label + ": ");
    return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + label.size() + 3);
}

using ReportRows = std::map<std::pair<int, int>, std::vector<std::string>>;

// report_rows: the cells of the rows under the title rule, split at
// blanks, keyed by the object's centre (cells x_cell and x_cell + 1).
inline ReportRows report_rows(const std::string& text, size_t x_cell) {
    ReportRows rows;
    const size_t rule = text.find("=====");
    if (rule == std::string::npos) return rows;
    std::istringstream in(text.substr(rule));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> cells;
        for (std::string w; words >> w;)
            cells.push_back(w);
        if (cells.size() <= x_cell + 1 || cells[0].find_first_not_of("0123456789.") == 0) continue;
        rows[{std::atoi(cells[x_cell].c_str()), std::atoi(cells[x_cell + 1].c_str())}] = cells;
    }
    return rows;
}
