#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build/fuzz and runs one of them:
#
#     scripts/fuzz.sh [seconds] [target] [libFuzzer options...]
#
# (default: 300 seconds of fuzz_container). The corpus grows in
# build/fuzz/corpus/<target>, seeded with the test fixtures (the answer
# files of tests/calibration/data for fuzz_std_user; for the image
# readers also a few small images ImageMagick writes); inputs that
# fail go to build/fuzz/artifacts/. The exit status is libFuzzer's: 0 when
# nothing was found. Not part of ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
ensure_packages "${TARVEX_BUILD_PACKAGES[@]}" "${TARVEX_FUZZ_PACKAGES[@]}"

seconds=${1:-300}
target=${2:-fuzz_container}
shift $(($# < 2 ? $# : 2))

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTARVEX_FUZZ=ON -DTARVEX_TESTS=OFF -DTARVEX_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$(build_jobs)" --target "$target"

# absolute: a target may change its current folder (the User answers live there)
corpus=$PWD/build/fuzz/corpus/$target
artifacts=$PWD/build/fuzz/artifacts
mkdir -p "$corpus" "$artifacts"
if [ -z "$(ls -A "$corpus")" ]; then
    case "$target" in
    fuzz_std_user) cp tests/calibration/data/*.out "$corpus"/ ;;
    fuzz_calfiles)
        printf '0.20  step 1\n0.70\r\n-1.5e-2 x\n\n.5\n' >"$corpus/steps.std"
        printf '# values\n; step, width, OD\n\n1, 1000, 0.05\n2, 600, 0.20\n3, 800, 0.35\n' >"$corpus/values.std"
        ;;
    fuzz_cell_names)
        printf 'A1\nA1\r\nB, with comma\n\t\001 lead\n\303\211t\naaaaaaaaaaaaaaaaaa\303\211b\n' >"$corpus/names.csv"
        ;;
    fuzz_col_offsets)
        printf '3, 10, -5\n# note\n  12,-4,9\r\n0, 1, 1\n100, 2, 2\n6, 1\n' >"$corpus/offsets.csv"
        ;;
    fuzz_plate_layout)
        printf '"Number of Plates", "Plate Number", "Center X", "Center Y", "Radius", "Plate Name"\n2, 1, 210, 180, 95, "A1"\n2, 2, 420, 182, 95, ""\n' >"$corpus/layout.csv"
        printf '\r\nnote\r\n1, 1, 7, 8, 9, "Plate 1"\r\n1, 1, 1000000000000, 2, 3\r\n1, 1, -5, 2, 0, ab\r\n1, 1, 2\r\n' >"$corpus/odd.csv"
        ;;
    fuzz_layoutdb | fuzz_razerir)
        # the strip fixture's database and job
        strips=$(mktemp -d)
        /usr/bin/python3 tests/assays/data/make_strips.py "$strips" >/dev/null
        cp "$strips/layoutDB.bdb" "$strips/Runs/R1/Out/RazeRir0815.xml" "$corpus"/
        rm -rf "$strips"
        ;;
    fuzz_dotline)
        printf 'AlphaDia, apddbcrl, 2, PC, NC, 1000, 60, 4, 10, 80, 150, 220\n' >"$corpus/config.ini"
        printf 'Id,Algo,Part,Assay,Layout,Dots\n1,APDDBCRL,P,A,L,"1 of 2",x,y\n' >"$corpus/layouts.csv"
        printf 'L, one, "two"\n; note\nX,,y\n' >"$corpus/aliases.csv"
        ;;
    fuzz_strip)
        # a strip of 320 x 38 with three dark discs and its dark end
        /usr/bin/python3 -c 'import sys
w, h = 320, 38
px = bytearray([20]) * (w * h)
for cx in (60, 140, 220):
    for y in range(h):
        for x in range(w):
            if (x - cx) ** 2 + (y - 19) ** 2 <= 100:
                px[y * w + x] = 180
for y in range(h):
    for x in range(290, w):
        px[y * w + x] = 235
sys.stdout.buffer.write(bytes([100, 30]) + bytes(px))' >"$corpus/strip"
        ;;
    fuzz_devices_ini) cp tests/acquisition/data/*.ini "$corpus"/ ;;
    fuzz_sane_frame)
        # a grey frame of 4 lines of 6 pixels in two pieces, and colour planes
        printf '\000\001\000\016\000\010\000\006\010\000\000\000\000\000\002\000\014abcdefghijklmnopqrstuvwxyz' >"$corpus/grey"
        printf '\002\000\000\014\000\006\000\003\010\000\000\000\000\000\001\000\006abcdef\003\001\000\014\000\006\000\003\010\000\000\000\000\000\001\000\006ghijkl' >"$corpus/planes"
        ;;
    fuzz_pair_mark)
        # marks in every line form the writers give them ("@N": the identity
        # of the scratch folder's file N, "#N" its stamp, "@o" the writer; see
        # fuzz/fuzz_pair_mark.cpp): killed between the renames, after both
        # (the header's rename not on the disk), a replace bringing no
        # ".tvi", a copy bringing its analysis and comment (renaming, and
        # still writing them), a writing mark, an older Tarvex's mark, and the mark of
        # the Tarvex before this one (no stamps)
        head='tarvex pair replace 1\ntarget plate.tvx\nstate renaming\n'
        printf "${head}"'image @4 tvw12345.tmp\nheader @1 tvw12345.tvi\nkept @6 tvw12345.tvk\ndrop @o plate.owner\ndrop @2 plate.zo\ndrop #4:#1 plate.stamp image header\ndrop #6:#2 plate.stamp kept zo\nend\n' >"$corpus/between"
        printf "${head}"'image @0 tvw12345.tmp\nheader @5 tvw12345.tvi\nkept @6 tvw12345.tvk\ndrop @o plate.owner\ndrop @2 plate.zo\ndrop @3 plate.cmt\ndrop #0:#5 plate.stamp image header\ndrop #6:#2 plate.stamp kept zo\ndrop #3 plate.stamp cmt\nend\n' >"$corpus/replaced"
        printf "${head}"'image @4 tvw12345.tmp\nheader - tvw12345.tvi\nkept - -\ndrop @o plate.owner\ndrop @1 plate.tvi\ndrop @3 plate.cmt\ndrop #4:#1 plate.stamp image tvi\ndrop #3 plate.stamp cmt\nend\n' >"$corpus/no-header"
        printf "${head}"'image @4 tvw12345.tmp\nheader @5 tvw12345.tvi\nkept @6 tvw12345.tvk\ndrop @o plate.owner\ndrop @2 plate.zo\ndrop @a plate.zo from tvw12345\ndrop @b plate.cmt from tvw12345\ndrop #4:#5 plate.stamp image header\ndrop #6:#2 plate.stamp kept zo\ndrop #a:#b plate.stamp +zo +cmt\nend\n' >"$corpus/bringing"
        printf "${head}"'image @4 tvw12345.tmp\nheader - tvw12345.tvi\nkept - -\ndrop @o plate.owner\ndrop 0:0 plate.zo from tvw12345\nend\n' >"$corpus/bringing-writing"
        printf "${head}"'image @4 tvw12345.tmp\nheader - tvw12345.tvi\nkept - -\ndrop @o plate.owner\nend\n' >"$corpus/writing"
        printf 'tarvex pair replace 1\ntarget plate.tvx\nstate renaming\nimage @4 tvw12345.tmp\nheader @1 tvw12345.tvi\nkept @7 tvx22222.tmp\ndrop @2 plate.zo\nend\n' >"$corpus/older"
        # read on a disk that makes up its numbers ('~'), and in a copied
        # folder (identities of no file here): settled by their names
        printf '~'"${head}"'image @4 tvw12345.tmp\nheader @1 tvw12345.tvi\nkept @6 tvw12345.tvk\ndrop @o plate.owner\ndrop @2 plate.zo\ndrop #4:#1 plate.stamp image header\ndrop #6:#2 plate.stamp kept zo\nend\n' >"$corpus/between-by-lookup"
        printf "${head}"'image 9:90 tvw12345.tmp\nheader 9:91 tvw12345.tvi\nkept 9:92 tvw12345.tvk\ndrop @o plate.owner\ndrop 9:93 plate.zo\ndrop 9:94 plate.zo from tvw12345\ndrop 9:95 plate.cmt from tvw12345\ndrop #0:#5 plate.stamp image header\ndrop #6:#2 plate.stamp kept zo\ndrop #a:#b plate.stamp +zo +cmt\nend\n' >"$corpus/copied"
        printf 'tarvex pair replace 1\ntarget plate.tvx\nstate writing\nimage @4 tvw12345.tmp\nheader - tvw12345.tvi\nkept - -\nend\n' >"$corpus/older-writing"
        printf "${head}"'image @4 tvw12345.tmp\nheader @1 tvw12345.tvi\nkept @6 tvw12345.tvk\ndrop 18446744073709551615:1:2147483647:4:5 plate.owner\nend\n' >"$corpus/earlier"
        ;;
    fuzz_tesk_offsets)
        printf '1, 10, -5\n# note\n  1,-4,9\r\n0, 3, 3\n1, 2\nx, 1, 1\n1, 99999999999, 0\n' >"$corpus/offsets.csv"
        ;;
    fuzz_container)
        cp tests/imagefiles/data/*.zo tests/imagefiles/data/*.tvi tests/imagefiles/data/*.msc "$corpus"/
        # analysis files with their comment part after the target's mark
        for zo in tests/imagefiles/data/commentary_ii.zo tests/imagefiles/data/state_v2_ii.zo; do
            name=$(basename "$zo" .zo)
            { cat "$zo"; printf '\n.cmt\n'; cat tests/imagefiles/data/comment_1252.cmt; } >"$corpus/$name+1252.cmt"
            { cat "$zo"; printf '\n.cmt\nA gel of 12 lanes\r\n\303\251chantillon \342\200\224 ok\r\n'; } >"$corpus/$name+utf8.cmt"
        done
        printf '\n.cmt\nonly a comment\n' >"$corpus/comment-only"
        ;;
    fuzz_tiff | fuzz_bmp | fuzz_jpeg)
        # a few small images written by ImageMagick, as well as the
        # analysis-file fixtures
        cp tests/imagefiles/data/*.zo tests/imagefiles/data/*.tvi tests/imagefiles/data/*.msc "$corpus"/
        small=(-size 24x16 gradient:black-white -rotate 90)
        case "$target" in
        fuzz_tiff)
            convert "${small[@]}" -depth 8 -compress none "$corpus/grey8.tif"
            convert "${small[@]}" -depth 8 -compress lzw "$corpus/grey8-lzw.tif"
            convert "${small[@]}" -depth 16 -compress lzw -define tiff:predictor=2 "$corpus/grey16-lzw.tif"
            convert -size 12x10 plasma:red-blue -depth 8 -compress none "$corpus/rgb.tif"
            convert -size 12x10 plasma:red-blue -colors 8 -type palette -compress none "$corpus/palette.tif"
            ;;
        fuzz_bmp)
            convert "${small[@]}" -type grayscale BMP3:"$corpus/grey8.bmp"
            convert -size 12x10 plasma:red-blue -colors 8 -type palette BMP3:"$corpus/palette.bmp"
            convert -size 13x9 plasma:red-blue -type truecolor BMP3:"$corpus/rgb24.bmp"
            ;;
        fuzz_jpeg)
            convert "${small[@]}" -colorspace gray -quality 80 "$corpus/grey.jpg"
            convert -size 12x10 plasma:red-blue -quality 90 "$corpus/rgb.jpg"
            convert -size 12x10 plasma:red-blue -interlace plane -quality 70 "$corpus/progressive.jpg"
            ;;
        esac
        ;;
    *) cp tests/imagefiles/data/*.zo tests/imagefiles/data/*.tvi tests/imagefiles/data/*.msc "$corpus"/ ;;
    esac
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
exec "build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=16384 \
    -artifact_prefix="$artifacts/" "$@" "$corpus"
