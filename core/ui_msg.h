// ui_msg.h - numbered file, dialog and container messages: list "StrL1" of
// module "ui_msg" of the GUI resource file.
#pragma once

// UI_MSG_ID: the numbers of the texts.
enum UI_MSG_ID : int {
    UI_MSG_PATH_IS_FILE = 320, // a folder was asked for and a file chosen; %s the path
};

// ui_msg: text n. Valid until the resources are reopened; a missing text
// gives "". Callers pass it on at once, most often as the format of
// mh_alert with the user's data as its arguments.
const char* ui_msg(int n);
