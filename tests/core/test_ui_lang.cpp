// Numbered texts of the resource file and the built-in English and Spanish
// texts chosen by GUILanguage.

#include "core/kx_ini.h"
#include "core/ui_lang.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "platform/toolkit/ndres.h"
#include "tests/core/installation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// set_language: an installation whose writeable ini holds GUILanguage
// (null: no such entry), then the language choice of start-up.
void set_language(Installation& inst, const char* word) {
    std::string ini = "[ZO34]\n";
    if (word) ini += std::string("GUILanguage=") + word + "\n";
    write_file(inst.writeable() + "tarvexw.ini", ini);
    // A failed ASSERT returns from this helper only: ui_lang_init is skipped, but the calling test
    // runs on.
    ASSERT_EQ(inst.setup(), 1);
    ui_lang_init();
}

// Returning a std::string copies the text before the local buffer goes out of scope, so callers
// may keep the result.
std::string lang(int n, const char* text) {
    char out[UI_LANG_TEXT_SIZE];
    return ui_lang_string(n, text, out, sizeof out);
}

// The code picks the missing band or dot, and advancing picks the ending: 0 for "Cannot
// continue.", 1 for moving to the next strip.
std::string cont(int code, const char* text, int advancing) {
    char out[UI_LANG_TEXT_SIZE];
    return ui_lang_continue(code, text, out, sizeof out, advancing);
}

const char* const SPANISH_38 = "Algunas imágenes son posteriores al fichero RazeRir.xml\n"
                               "Algunas imágenes son anteriores al fichero RazeRir.xml.\n"
                               "Por favor, asegúrese de haber seleccionado el fichero correcto.";

} // namespace

TEST(Language, EnglishAtStartAndWithoutTheEntry) {
    // These two checks run before this test chooses a language, so they see the state the process
    // is in at that point.
    EXPECT_EQ(ui_lang_is_english(), 1);
    EXPECT_EQ(lang(UI_LANG_CANCEL, "x"), "Cancel");
    Installation inst;
    set_language(inst, nullptr);
    EXPECT_EQ(ui_lang_get(), LANG_ENGLISH);
    EXPECT_EQ(lang(UI_LANG_MORE_INFO, "x"), "More Info");
    // Numbers without a built-in text, here 48 and -1, give back the caller's text.
    EXPECT_EQ(lang(48, "caller's"), "caller's");
    EXPECT_EQ(lang(-1, "caller's"), "caller's");
    EXPECT_EQ(cont('+', "x", 0), "Cannot find Cutoff band. Cannot continue.");
    EXPECT_EQ(cont('(', "x", 1), "Cannot find Positive dot. Advancing to next strip.");
    // With 'A' the caller's text is kept as the prefix; for '+' and '(' above, the "x" is dropped.
    EXPECT_EQ(cont('A', "Strip 3: ", 0), "Strip 3: Cannot continue.");
}

TEST(Language, SpanishInCapitals) {
    Installation inst;
    set_language(inst, "SPANISH");
    EXPECT_EQ(ui_lang_get(), LANG_SPANISH);
    EXPECT_EQ(ui_lang_is_english(), 0);
    EXPECT_EQ(lang(UI_LANG_OK, "x"), "Aceptar");
    EXPECT_EQ(lang(UI_LANG_ANTIGEN, "x"), "Antígeno");
    EXPECT_EQ(lang(UI_LANG_TESK_CANCELED, "x"),
              "Análisis rápido cancelado al procesar %d de %d imágenes");
    // the longest text, whole
    EXPECT_EQ(lang(UI_LANG_STRIPS_NEWER_OLDER, "x"), SPANISH_38);
    // strlen counts bytes, so each accented letter counts as two. The buffer size is exactly this
    // text plus its terminator; a longer translation needs a larger UI_LANG_TEXT_SIZE.
    EXPECT_EQ(std::strlen(SPANISH_38) + 1, UI_LANG_TEXT_SIZE);
    EXPECT_EQ(lang(48, "caller's"), "caller's");
    EXPECT_EQ(cont(')', "x", 1),
              "No se localiza la banda de control IgG. Continuar a la siguiente tira.");
    EXPECT_EQ(cont('*', "x", 0),
              "No se localiza la banda de control de la Reacción. No se puede continuar.");
}

TEST(Language, UnknownWordKeepsCallersTexts) {
    Installation inst;
    set_language(inst, "Klingon");
    EXPECT_EQ(ui_lang_get(), LANG_UNKNOWN);
    EXPECT_EQ(ui_lang_is_english(), 0);
    EXPECT_EQ(lang(0, "caller's"), "caller's");
    // In an unknown language the caller's text comes back alone, with no ending added even though
    // advancing is 1.
    EXPECT_EQ(cont('+', "caller's", 1), "caller's");
}

TEST(Language, CopiesStayWithinTheBuffer) {
    Installation inst;
    set_language(inst, "spanish");
    // 'á' takes two bytes: it is not split
    char small[3];
    // "Má" needs 1 + 2 bytes plus the terminator, 4 in all; with 3 the cut falls back to "M".
    EXPECT_STREQ(ui_lang_string(UI_LANG_MORE_INFO, "x", small, sizeof small), "M");
    char out[12];
    // 12 bytes hold 11 characters and the terminator.
    EXPECT_STREQ(ui_lang_continue('+', "x", out, sizeof out, 0), "No se local");
    std::string long_text(500, 'y');
    char buf[UI_LANG_TEXT_SIZE];
    EXPECT_EQ(std::strlen(ui_lang_string(99, long_text.c_str(), buf, sizeof buf)),
              UI_LANG_TEXT_SIZE - 1);
    // The prefix alone fills the buffer, so the total stays at the limit and the ending has no
    // room.
    EXPECT_EQ(std::strlen(ui_lang_continue('A', long_text.c_str(), buf, sizeof buf, 1)),
              UI_LANG_TEXT_SIZE - 1);
}

TEST(Messages, NumberedTextsOfTheResourceFile) {
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    // the text is a format with the chosen path as its one argument
    std::string t = ui_msg(UI_MSG_PATH_IS_FILE);
    // Together the three checks prove a single % in the text, the one in %s: none follows it and
    // none precedes it.
    ASSERT_NE(t.find("%s"), std::string::npos);
    EXPECT_EQ(t.find('%', t.find("%s") + 1), std::string::npos);
    EXPECT_EQ(t.find('%'), t.find("%s"));
    // An unknown number yields an empty string, not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(zo_msg(999999), "");
}
