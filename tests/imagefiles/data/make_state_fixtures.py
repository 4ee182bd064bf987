#!/usr/bin/python3
"""Writes the saved-settings fixtures of this folder with struct alone, from
the offset tables of ../state_layout.py, so that the program's readers are
checked against an encoder that shares no code with them. Run it here to
make them again:

    /usr/bin/python3 make_state_fixtures.py

state_v2_ii.zo      image state (type 30), version 2, 2504 bytes, as written
state_v2_mm.zo      the same values big-endian
state_v2_short.zo   version 2 of 2244 bytes: no densitometry part
state_v1.zo         version 1: the first 184 bytes only
prefs_v5_ii.prf     preferences (type 55), version 5, 6344 bytes
prefs_v5_mm.prf     the same values big-endian
prefs_v4.prf        version 4 (6088 bytes: no report folder)
prefs_v3.prf        version 3 (6024 bytes: no too-close groups either)
prefs_v2.prf        version 2 (2504 bytes: no filter sets and plans either)
prefs_v2_short.prf  version 2 of 2244 bytes: no densitometry part
prefs_v1.prf        version 1 (184 bytes)
wb_ii.prf           image state of kind 407 (type 49), version 3, two lane names
wb_mm.prf           the same big-endian
wb_group1.prf       the same ending after group 1
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import state_layout as L  # noqa: E402


def text(tag, n):
    """A text of n characters (a full field is n + 1 bytes with its NUL)."""
    body = "/lab/" + tag + "/"
    while len(body) < n:
        body += "abcdefghijklmnopqrstuvwxyz0123456789"
    return body[:n]


# The image state (and the start of the preferences).
HEAD = dict(
    analysis_mode=1, selection_mode=2, band_int_method=3, band_extrap_method=4, decimals=5,
    blot_int_method=6, blot_extrap_method=7, blot_precision=8, mw_int_method=9,
    mw_extrap_method=10, mw_precision=11, pi_int_method=12, pi_extrap_method=13,
    pi_precision=14, color_curr=2,
    stds_colors=1 | (4 << 8) | (5 << 16),
    color_bands=5, color_lanes=3,
    spot_colors=5 | (3 << 8) | (0 << 16),
    grid_word=3 | (1 << 8) | (0 << 9) | (1 << 10),
    color_norm=2,
    colony_colors=5 | (4 << 8) | (1 << 16))
for i in range(15):
    HEAD["switch_%d" % i] = i % 2
REMEMBERED = [4, 60, 90, 11, 12, -1, 13, 14, 1, 0, 0x30014, 0x60032]
for i, v in enumerate(REMEMBERED):
    HEAD["remembered_%d" % i] = v
TEXTS = dict(std_file_cal=text("cal", 255), std_file_bands=text("bands", 255),
             std_file_spots=text("spots", 255), std_file_blots=text("blots", 255),
             equal_file=text("equal", 255), loc_images=text("images", 255),
             loc_import=text("import", 255))
for i in range(8):
    TEXTS["old_name_%d" % i] = text("n%d" % i, 19)
HEAD.update(TEXTS)

IMG = dict(HEAD)
IMG.update(find_choice=1, add_spot_choice=0, def_grid_type=1 | (0 << 1) | (7 << 2),
           grid_rows_saved=8, grid_cols_saved=12, col_det_size_saved=0x3000A,
           col_det_intensity_saved=0x6003C, lane_bkgd_a=2, lane_profile_a=3, lane_profile_b=4,
           lane_profile_c=5, ln_prf_invlog=1, interp_mode=-1, band_asgn_choice=2,
           reserved_flag=-1, dtool_value=42, dtool_dir=text("dtool", 255))

PRF = dict(HEAD)
PRF.update(scanner_word=0x2B5F1A3, camera_word=0x1900C81, cutoff_word=(3 << 10) | (17 << 15) | 1,
           grid_rows_saved=8, grid_cols_saved=12, col_det_size_saved=0x3000A,
           col_det_intensity_saved=0x6003C, lane_bkgd_a=2, lane_profile_a=3, lane_profile_b=4,
           lane_profile_c=5, lane_word=1 | (30 << 3) | (100 << 10), interp_mode=-1,
           band_asgn_choice=2, report_word=(1 << 1) | (2 << 2) | (1 << 5) | (200 << 9) | (90 << 23),
           dtool_value=42, dtool_dir=text("dtool", 255), loc_repdir=text("reports", 255))
for f in range(4):
    PRF["filter_%d_word" % f] = 1 | (f << 3) | (100 + f << 6) | (0x15 << 16) | (2 << 22) | (1 << 26)
    for m in range(6):
        PRF["filter_%d_min_%d" % (f, m)] = 1.5 * (m + 1) + f
        PRF["filter_%d_max_%d" % (f, m)] = 1000.25 + 10 * m + f
for p in range(4):
    PRF["plan_%d_flags" % p] = 0x12345678 + p
    wide = p in (1, 3)  # the 2-D and colony plans outside colony single mode
    PRF["plan_%d_finder" % p] = (4 | (6 << 5) | (10 << 12) | (30 << 18)) if wide else 0
    PRF["plan_%d_size" % p] = 100 + (5 << 12) + (1 << 19) + ((7 << 20) if wide else 0)
    PRF["plan_%d_text_0" % p] = text("twain%d" % p, 255)
    if wide:
        PRF["plan_%d_text_1" % p] = text("root%d" % p, 20)
        PRF["plan_%d_text_2" % p] = text("menu%d" % p, 30)
    else:
        PRF["plan_%d_text_1" % p] = text("std1-%d" % p, 255)
        PRF["plan_%d_text_2" % p] = text("std2-%d" % p, 255)
for g in range(4):
    PRF["group_%d_too_close" % g] = 20 + g

WB = {}
for name, fmt in L.WB_FIXED + [f for g in L.WB_GROUPS for f in g]:
    if fmt == "i":
        WB[name] = len(WB) * 7 - 300
    elif fmt == "h":
        WB[name] = -1000 - len(WB)
    elif fmt == "d":
        WB[name] = 0.5 + len(WB)
    elif fmt == "1432s":
        WB[name] = bytes((i * 13 + len(WB)) & 0xFF for i in range(1432))
    else:
        # texts that fill their field whole: no NUL on disk
        WB[name] = text(name, int(fmt[:-1]))
WB["num_lane_names"] = 2
LANES = [b"Lane one".ljust(20, b"\0"), b"ABCDEFGHIJKLMNOPQRST"]


def wb_block(e, groups):
    data = L.pack(e, [L.WB_FIXED], WB) + b"".join(LANES)
    return data + L.pack(e, L.WB_GROUPS[:groups], WB)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


for e, tag in (("<", "ii"), (">", "mm")):
    write("state_v2_%s.zo" % tag, L.container(e, [(30, 2, 0, L.pack(e, L.IMG_STATE, IMG))]))
    write("prefs_v5_%s.prf" % tag, L.container(e, [(55, 5, 0, L.pack(e, L.PRF_STATE, PRF))]))
    write("wb_%s.prf" % tag, L.container(e, [(49, 3, 0, wb_block(e, 9))]))
e = "<"
write("state_v2_short.zo", L.container(e, [(30, 2, 0, L.pack(e, L.IMG_STATE[:2], IMG))]))
write("state_v1.zo", L.container(e, [(30, 1, 0, L.pack(e, L.IMG_STATE[:1], IMG))]))
for version in (4, 3):
    write("prefs_v%d.prf" % version,
          L.container(e, [(55, version, 0, L.pack(e, L.PRF_STATE[:version + 1], PRF))]))
write("prefs_v2.prf", L.container(e, [(55, 2, 0, L.pack(e, L.PRF_STATE[:3], PRF))]))
write("prefs_v2_short.prf", L.container(e, [(55, 2, 0, L.pack(e, L.PRF_STATE[:2], PRF))]))
write("prefs_v1.prf", L.container(e, [(55, 1, 0, L.pack(e, L.PRF_STATE[:1], PRF))]))
write("wb_group1.prf", L.container(e, [(49, 3, 0, wb_block(e, 1))]))
