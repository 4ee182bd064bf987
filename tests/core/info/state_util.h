// state_util.h - information records for the saved-settings tests: one
// with every saved field set to a value of its own (texts at full length),
// and the comparisons of what the image state and the preferences keep.
#pragma once

#include "core/info/zo_init.h"

#include <memory>
#include <string>

// The installation's mode (core/zo_argv.h names a path size that clashes
// with zo_init.h's).
extern int g_SingleMode;
extern int g_bZebra;

// new_info: a zero record with the installation defaults, as at start.
std::unique_ptr<ZO_INFO> new_info();

// full_text: a text of n characters naming tag.
std::string full_text(const std::string& tag, size_t n);

// fill_info: every field the saved states keep set to an in-range value
// that differs from the defaults; texts fill their fields. Plan i is filled
// for the kind the installation's mode gives it.
void fill_info(ZO_INFO* info);
// fill_filter / fill_plan: one filter set or plan, told apart by seed.
void fill_filter(FILT_PREFS* f, int seed);
void fill_plan(TESK_PLAN* p, int kind, int seed);

// expect_prefs_kept / expect_image_kept: every field the preferences (the
// image state) keep is equal in got and want.
void expect_prefs_kept(const ZO_INFO& got, const ZO_INFO& want);
void expect_image_kept(const ZO_INFO& got, const ZO_INFO& want);
// same_filter / same_plan: the records are equal field by field.
bool same_filter(const FILT_PREFS& a, const FILT_PREFS& b);
bool same_plan(const TESK_PLAN& a, const TESK_PLAN& b);
