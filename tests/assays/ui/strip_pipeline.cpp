// End to end on the RazeRir job of data/make_strips.py in a strip
// installation: the run started, each strip imported by the strip road and
// its layout made current by the job, then gridded automatically in the
// workflow's order and quantified as a strip; grid, names and volumes
// checked against the strip oracle and the drawn strip (strip_check.py).
// The strip without a known layout is not gridded.

#include "tests/assays/ui/strip_native.h"

#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"

using namespace strip_native;

namespace {

class StripPipeline : public StripNative {
  protected:
    void SetUp() override {
        StripNative::SetUp();
        strips = install->file("strips");
        int status = -1;
        shell(PYTHON + TESTS + "data/make_strips.py " + strips, &status);
        ASSERT_EQ(status, 0);
        write_file(install->file("writeable/tarvexw.ini"), strip_job_ini(strips));
        zo_ElisaDB_reset();
        zo_razerir_reset();
        ASSERT_GT(zo_ElisaDB_init((strips + "/layoutDB.bdb").c_str()), 0);
        info->DASprompt = 1;
    }
    void TearDown() override {
        // the strips' report windows close as their Close button does
        while (ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win"))
            ndtest_press_child(rep, 2);
        S_tesk_mode = TESK_MODE_NONE;
        g_cXMLRazerir[0] = 0;
        StripNative::TearDown();
    }
    std::string strips;
};

} // namespace

TEST_F(StripPipeline, EachStripOfTheJobIsGriddedOnItsDots) {
    ndtest_answer_files({strips + "/Runs/R1/Out/RazeRir0815.xml"});
    mainNfySelMenuBar(win, 12);
    ASSERT_NE(S_tesk_ptr, nullptr);
    ASSERT_EQ(S_tesk_ptr->iNumImages, 3u);
    for (int strip = 1; strip <= 3; strip++) {
        if (strip > 1) {
            // on to the next strip, as Next does
            S_tesk_ptr->iCurrImage = (uint32_t)(strip - 1);
            S_curr_op = 0;
            if (strip == 3) {
                // no layout: the alerts, and the layout choice cancelled
                ndtest_answer_alert(1);
                ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 2); });
                ndtest_answer_alert(1);
                ndtest_answer_alert(1); // the last strip: the run is done, without its results
            }
            tesk_dispatch("Start");
        }
        // the run went on past the strip's own grid: its assay made current again
        char path[RAZERIR_PATH_SIZE], image[RAZERIR_PATH_SIZE];
        int dots = 0;
        zo_razerir_imagepath("test", strip - 1, path, sizeof path, image, sizeof image, &dots);
        const std::string name = "strip" + std::to_string(strip);
        ASSERT_EQ(std::string(info->img_path), strips + "/Runs/R1/img/" + name + ".tvx");
        if (strip == 3) {
            EXPECT_EQ(zo_elisa_current_layout(), nullptr);
            break;
        }
        ASSERT_NE(zo_elisa_current_layout(), nullptr) << name;
        ASSERT_EQ(s_iElisaDots, 14);
        const Steps st = run(info, name, strips + "/Runs/R1/img/" + name + ".json");
        EXPECT_EQ(st.created, 1) << name;
        EXPECT_EQ(st.quant, 0) << name;
        EXPECT_EQ(check(st), "OK\n") << name;
    }
    EXPECT_EQ(ndtest_pending(), 0);
}
