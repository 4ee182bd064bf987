// The strip report of a 30-strip run: the text table and the result XML of
// a composite of 30 rows of 12 cells (one patient per strip), beside a
// plain peer in the same run that writes the same lines and elements the
// straightforward way: one snprintf per element, stdio into two files. The
// peer skips what the report does besides (matching each assay's layout,
// the cells' names and types, escaping, the checked writes and the rename
// of the XML onto its path), so the ratio says what that costs; it should
// stay at most 2.

#include "assays/bl_coord.h"
#include "assays/info/zo_dasreport.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "bench/bench_summary.h"
#include "core/info/zo_init.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "imagefiles/io_head.h"
#include "platform/toolkit/ndcore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const int STRIPS = 30;
const int CELLS = 12;
// Row stride of the grid, not the number of cells in use: cell k of strip r lies at r * COLS + k.
// The 19 columns past CELLS are marked absent.
const int COLS = 31;

// Input shared by both benchmarks: a job file on disk, one layout and a filled cell grid. info
// holds plain pointers into this same object, so it must stay where it was built; the unique_ptr
// member and the declared destructor rule out both copy and move.
struct Run {
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    IMG_INFO head{};
    BLOT_HDR hdr{};
    std::vector<BLOT_CELL> cells = std::vector<BLOT_CELL>(STRIPS * COLS);
    std::string folder;

    Run() {
        folder = (std::filesystem::temp_directory_path() / "tarvex-bench-dasreport").string();
        std::filesystem::create_directories(folder + "/Out");
        std::filesystem::create_directories(folder + "/img");
        io_set_temp_dir((folder + "/").c_str());
        // the job: a patient per strip, each with one assay of the layout
        std::string job = "<?xml version=\"1.0\"?><GROUP ID=\"RazeRir\">"
                          "<GROUP ID=\"SessionInfo\"><PARAM ID=\"ID\" TYPE=\"String\">S</PARAM>"
                          "</GROUP><GROUP ID=\"I\" TYPE=\"Instrument\">";
        for (int p = 0; p < STRIPS; p++)
            job += "<GROUP ID=\"P" + std::to_string(p) +
                   "\" TYPE=\"Patient\"><GROUP ID=\"kit\" TYPE=\"Assay\"><GROUP ID=\"R\" "
                   "TYPE=\"Results\"><GROUP><PARAM ID=\"Position\" TYPE=\"Long\">" +
                   std::to_string(p) + "</PARAM><PARAM ID=\"ImgBlotStripPath\" TYPE=\"String\">s" +
                   std::to_string(p) + ".jpg</PARAM></GROUP></GROUP></GROUP></GROUP>";
        job += "</GROUP></GROUP>";
        const std::string path = folder + "/Out/RazeRir0815.xml";
        // The temporary stream closes at the end of this statement, so the whole job is on disk
        // before the parser opens it.
        std::ofstream(path) << job;
        xml_parseRazeRir(path.c_str());
        zo_razerir_set_job(path.c_str(), (folder + "/").c_str(), (folder + "/").c_str(),
                           (folder + "/").c_str());
        LAY_CONFIG c{};
        ndcore_strlcpy(c.cAlgorithm, "apddbcrl", sizeof c.cAlgorithm);
        c.iNumControls = 2;
        c.iNumBlots = CELLS;
        ELISA_LAYOUT l{};
        // Same text as the Assay ID in the job above; the two must agree for the strips to have a
        // layout.
        ndcore_strlcpy(l.cLayout, "kit", sizeof l.cLayout);
        ndcore_strlcpy(l.cAlgorithm, "apddbcrl", sizeof l.cAlgorithm);
        l.iNumBlots = CELLS;
        // Same names as the grid cells get below, so columns 0 to 11 agree with the layout.
        for (int i = 0; i < CELLS; i++)
            std::snprintf(l.cBlots[i], sizeof l.cBlots[i], "Antigen %d", i);
        zo_ElisaDB_replace(&c, 1, &l, 1);

        head.width = 900;
        head.flags = IMG_COMPOSITE;
        hdr.num_rows = STRIPS;
        hdr.num_cols = COLS;
        for (int r = 0; r < STRIPS; r++)
            for (int k = 0; k < COLS; k++) {
                BLOT_CELL& b = cells[r * COLS + k];
                // Result and score share one word: k = 5 stores result 1 and score 35. Scores
                // reach 77 at k = 11.
                b.flags = k < CELLS ? (uint32_t)(k % 4) << CELL_RESULT_SHIFT |
                                          (uint32_t)(k * 7) << CELL_SCORE_SHIFT
                                    : CELL_ABSENT;
                // Every strip and cell gets its own intensity: strip 3, cell 4 holds 3.54, which
                // the peer writes as 354.
                b.ii = 0.5 + 0.01 * k + r;
                b.lleft_x = 100 + 60 * k;
                b.lright_x = b.lleft_x + 20;
                std::snprintf(b.name, sizeof b.name, "Antigen %d", k);
            }
        info->img_info = &head;
        info->blot_hdr = &hdr;
        info->blot_grid = cells.data();
    }
    ~Run() { std::filesystem::remove_all(folder); }
};

// Built on the first call and destroyed at program exit, which removes the folder. Both benchmarks
// call this before their loop to keep the setup out of the timing.
Run& run() {
    static Run r;
    return r;
}

// A failed report aborts the run, so an early return can't pass for a fast round. The report hands
// over both strings, which are freed here; t names a file, and deleting it is part of the timed
// work.
void report_once() {
    char *t = nullptr, *x = nullptr;
    if (zo_report_elisa("bench", &t, &x, run().info.get(), 1, 1) != 0) std::abort();
    ndcore_file_delete(t);
    kx_free(t);
    kx_free(x);
}

// plain_once: the same lines and elements, one snprintf each.
void plain_once() {
    const Run& r = run();
    // Mode "w" empties both files on each round, so they don't grow with the iteration count.
    FILE* t = std::fopen((r.folder + "/plain.txt").c_str(), "w");
    FILE* x = std::fopen((r.folder + "/plain.xml").c_str(), "w");
    // snprintf would cut a longer text silently; the longest cell element comes to about 180
    // characters, so it fits.
    char e[256];
    std::fputs("<?xml version=\"1.0\"?><GROUP ID=\"RazeRir\"><GROUP ID=\"I\" "
               "TYPE=\"Instrument\">",
               x);
    std::fputs("\nStrip Assay Results\nDAS Elisa Blot Report\n", t);
    for (int p = 0; p < STRIPS; p++) {
        std::snprintf(e, sizeof e,
                      "<GROUP ID=\"P%d\" TYPE=\"Patient\"><GROUP ID=\"kit\" TYPE=\"Assay\">"
                      "<GROUP ID=\"1\" TYPE=\"Results\"><GROUP>",
                      p);
        std::fputs(e, x);
        std::snprintf(e, sizeof e, "\nAssay:           kit\nPatient:         P%d\n", p);
        std::fputs(e, t);
        for (int k = 0; k < CELLS; k++) {
            const BLOT_CELL& b = r.cells[p * COLS + k];
            // IDs count from 1 while k counts from 0. Axis is the middle of the lane: k = 2 spans
            // 220 to 240 and gives 230. Adding 0.5 before the cast rounds these positive
            // intensities to nearest.
            std::snprintf(e, sizeof e,
                          "<GROUP ID=\"%d\" TYPE=\"Blot\" STATE=\"Ok\"><PARAM ID=\"Axis\" "
                          "TYPE=\"Long\">%d</PARAM><PARAM ID=\"Name\" TYPE=\"String\">%s</PARAM>"
                          "<PARAM ID=\"Intensity\" TYPE=\"Long\">%d</PARAM></GROUP>",
                          k + 1, (b.lleft_x + b.lright_x) / 2, b.name, (int)(b.ii * 100 + 0.5));
            std::fputs(e, x);
            // The score is read by a shift without a mask, so nothing may be stored above it in
            // flags. The 0.0 and "Pos" are fixed fillers that keep the line's shape.
            std::snprintf(e, sizeof e, "%-20.20s %7.3f %7.3f  %5d  %3s    \n", b.name, b.ii, 0.0,
                          (int)(b.flags >> CELL_SCORE_SHIFT), "Pos");
            std::fputs(e, t);
        }
        // Closes the unnamed group, Results, Assay and Patient; Instrument and the root stay open
        // until after the loop.
        std::fputs("</GROUP></GROUP></GROUP></GROUP>", x);
    }
    std::fputs("</GROUP></GROUP>", x);
    // Closing flushes what stdio still buffers, so those writes count in the peer's time.
    std::fclose(t);
    std::fclose(x);
}

void BM_StripReport(benchmark::State& state) {
    run();
    for (auto _ : state)
        report_once();
    state.counters["strips"] = STRIPS;
}
BENCHMARK(BM_StripReport)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_StripReportPeer(benchmark::State& state) {
    run();
    for (auto _ : state)
        plain_once();
    state.counters["strips"] = STRIPS;
}
BENCHMARK(BM_StripReportPeer)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    // The two names must match the registered functions exactly, so renaming a benchmark means
    // changing its string here too.
    return bench_ratio_main(argc, argv, "strip report", "BM_StripReport", "BM_StripReportPeer",
                            2.0);
}
