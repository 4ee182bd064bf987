#!/usr/bin/python3
"""The layouts of the saved-settings blocks, written from their offset
tables with struct alone: type 30 (image state, version 2), type 55
(preferences, versions 1 to 5) and type 49 (image state of program kind 407,
version 3). Shared by the fixture writer (data/make_state_fixtures.py) and
the dump of state_check.py; it shares no code with the program.

A layout is a list of parts; a part is a list of (name, format) in file
order, format being a struct code: "i" int32, "h" int16, "d" real, "256s"
a text field, "1432s" a raw record. Offsets follow from the formats; the
asserts below check them against the tables.
"""
import struct


def fields(prefix, count, fmt):
    return [("%s_%d" % (prefix, i), fmt) for i in range(count)]


TEXT = "256s"
NAME = "20s"

PART_A = ([("reserved_real", "d")] + fields("reserved", 4, "i") + [
    ("analysis_mode", "i"), ("selection_mode", "i"),
    ("band_int_method", "i"), ("band_extrap_method", "i"), ("decimals", "i"),
    ("blot_int_method", "i"), ("blot_extrap_method", "i"), ("blot_precision", "i"),
    ("mw_int_method", "i"), ("mw_extrap_method", "i"), ("mw_precision", "i"),
    ("pi_int_method", "i"), ("pi_extrap_method", "i"), ("pi_precision", "i"),
    ("color_curr", "i"), ("reserved_a", "i"), ("stds_colors", "i"),
    ("reserved_b_0", "i"), ("reserved_b_1", "i"),
    ("color_bands", "i"), ("color_lanes", "i"), ("spot_colors", "i"),
    ("grid_word", "i"), ("color_norm", "i"), ("colony_colors", "i")] +
    fields("switch", 15, "i"))

TEXTS = ([("std_file_cal", TEXT), ("std_file_bands", TEXT), ("std_file_spots", TEXT),
          ("std_file_blots", TEXT), ("equal_file", TEXT)] + fields("old_name", 8, NAME) +
         [("loc_images", TEXT), ("loc_import", TEXT)])

IMG_B = (fields("remembered", 12, "i") + [
    ("find_choice", "i"), ("add_spot_choice", "i"), ("def_grid_type", "i"),
    ("grid_rows_saved", "i"), ("grid_cols_saved", "i"),
    ("col_det_size_saved", "i"), ("col_det_intensity_saved", "i"),
    ("lane_bkgd_a", "i"), ("lane_profile_a", "i"), ("lane_profile_b", "i"),
    ("lane_profile_c", "i"), ("ln_prf_invlog", "i"),
    ("interp_mode", "i"), ("band_asgn_choice", "i"), ("reserved_flag", "i")] + TEXTS)

PRF_B = (fields("remembered", 12, "i") + [
    ("scanner_word", "i"), ("camera_word", "i"), ("cutoff_word", "i"),
    ("grid_rows_saved", "i"), ("grid_cols_saved", "i"),
    ("col_det_size_saved", "i"), ("col_det_intensity_saved", "i"),
    ("lane_bkgd_a", "i"), ("lane_profile_a", "i"), ("lane_profile_b", "i"),
    ("lane_profile_c", "i"), ("lane_word", "i"),
    ("interp_mode", "i"), ("band_asgn_choice", "i"), ("report_word", "i")] + TEXTS)

PART_C = [("dtool_value", "i"), ("dtool_dir", TEXT)]

PRF_D = []
for f in range(4):
    PRF_D.append(("filter_%d_word" % f, "i"))
    for m in range(6):
        PRF_D += [("filter_%d_min_%d" % (f, m), "d"), ("filter_%d_max_%d" % (f, m), "d")]
for p in range(4):
    PRF_D += [("plan_%d_flags" % p, "i"), ("plan_%d_finder" % p, "i"), ("plan_%d_size" % p, "i")]
    PRF_D += fields("plan_%d_text" % p, 3, TEXT)

PRF_E = []
for g in range(4):  # 2-D, 1-D, blot, colony
    PRF_E += [("group_%d_unset" % g, "i"), ("group_%d_too_close" % g, "i"),
              ("group_%d_reserved_0" % g, "i"), ("group_%d_reserved_1" % g, "i")]

PRF_F = [("loc_repdir", TEXT)]


def size(part):
    return struct.calcsize("<" + "".join(f for _, f in part))


assert size(PART_A) == 184
assert size(PART_A + IMG_B) == 2244
assert size(PART_A + PRF_B) == 2244
assert size(PART_A + IMG_B + PART_C) == 2504
assert size(PART_A + PRF_B + PART_C + PRF_D) == 6024
assert size(PART_A + PRF_B + PART_C + PRF_D + PRF_E) == 6088
assert size(PART_A + PRF_B + PART_C + PRF_D + PRF_E + PRF_F) == 6344

IMG_STATE = [PART_A, IMG_B, PART_C]
PRF_STATE = [PART_A, PRF_B, PART_C, PRF_D, PRF_E, PRF_F]

# Type 49, version 3: the part before the lane names, the lane names, then
# groups 1 to 9.
WB_FIXED = (fields("words_a", 9, "i") + fields("shorts", 2, "h") + fields("words_b", 13, "i") +
            fields("strings_a", 3, TEXT) + fields("words_c", 19, "i") +
            fields("names_a", 3, NAME) + [("string_d", TEXT)] + fields("words_d", 3, "i") +
            fields("records", 4, "1432s") + fields("names_b", 8, NAME) +
            [("num_lane_names", "i")])
WB_GROUPS = [
    [("g1_word", "i")] + fields("g1_reals", 4, "d") + [("g1_text", TEXT)] +
    fields("g1_words", 3, "i"),
    fields("g2_texts", 7, TEXT) + [("g2_word", "i")],
    [("g3_word", "i")],
    [("g4_text", TEXT), ("g4_word", "i")],
    fields("g5_texts", 4, TEXT),
    [("g6_word", "i"), ("g6_text", TEXT)],
    fields("g7_words", 3, "i"),
    [("g8_text", TEXT)],
    [("g9_text", TEXT)],
]
assert size(WB_FIXED) == 7156
assert 7156 + sum(size(g) for g in WB_GROUPS) == 11328
assert [7156 + sum(size(g) for g in WB_GROUPS[:k]) for k in range(9)] == [
    7156, 7460, 9256, 9260, 9520, 10544, 10804, 10816, 11072]


def pack(e, parts, values):
    """The bytes of parts (a list of field lists) with values[name];
    missing names are 0, empty texts or zero bytes."""
    out = b""
    for part in parts:
        for name, fmt in part:
            v = values.get(name, b"" if fmt.endswith("s") else 0)
            if isinstance(v, str):
                v = v.encode()
            out += struct.pack(e + fmt, v)
    return out


def unpack(e, parts, data, at=0):
    """(values, offset after) of parts read from data at offset at; a part
    that does not fit whole ends the walk."""
    values = {}
    for part in parts:
        n = size(part)
        if at + n > len(data):
            break
        for name, fmt in part:
            (v,) = struct.unpack_from(e + fmt, data, at)
            at += struct.calcsize(e + fmt)
            values[name] = v
    return values, at


def container(e, blocks):
    """A container file of blocks (type, version, record_count, bytes)."""
    mark = b"II" if e == "<" else b"MM"
    out = mark + struct.pack(e + "HII", 0, 0, len(blocks)) + bytes(16)
    at = 28 + 20 * len(blocks)
    for typ, version, count, data in blocks:
        out += struct.pack(e + "5I", typ, at, len(data), version, count)
        at += len(data)
    for _, _, _, data in blocks:
        out += data
    return out


def first_block(data):
    """(byte order, type, version, block bytes) of the first block of a
    container file."""
    e = "<" if data[0:2] == b"II" else ">"
    typ, off, length, version, _ = struct.unpack_from(e + "5I", data, 28)
    return e, typ, version, data[off:off + length]
