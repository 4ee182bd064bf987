// nd_file_dialog.h - how the file picker takes a request: the rule by which
// a picked name is handed back, and the set-up of Qt's dialog. The picker
// (ndgw.cpp) and the test driver follow the same rule; the toolkit's tests
// check the real dialog against it.
#pragma once

#include "platform/toolkit/ndgw.h"

#include <string>

class QFileDialog;

// nd_file_new_name: the picker request takes a name that does not exist.
bool nd_file_new_name(const NDGW_FILE_REQUEST& request);
// nd_file_typed_name: a picked path as the picker hands it back: with the
// request's default suffix added when a new name is allowed and the file
// name has no '.'.
std::string nd_file_typed_name(const NDGW_FILE_REQUEST& request, const std::string& path);
// nd_file_dialog_setup: a QFileDialog made to take what the request asks.
void nd_file_dialog_setup(QFileDialog& dialog, const NDGW_FILE_REQUEST& request);
