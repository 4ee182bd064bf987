// ui_lang.cpp - built-in English and Spanish texts.
//
// Owns the current language (English at start; set once by ui_lang_init
// at start-up). The texts are UTF-8 and every copy is bounded by the
// caller's buffer size.

#include "core/ui_lang.h"

#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>
#include <string>

namespace {

// Every text function below reads this plain int without a lock, and only ui_lang_init writes it,
// so ui_lang_init has to finish before another thread asks for a text.
int s_iLanguage = LANG_ENGLISH;

// Both pointers must be set in each entry: fits_buffer measures them and ui_lang_string copies
// them without a null test.
struct LangText {
    const char* english;
    const char* spanish;
};

// The position in the table is the UI_LANG_ID, so a pair inserted or moved here shifts the texts
// of other ids unless the enum changes with it. Both languages of a format must take the same
// arguments in the same order: text 32 needs two %d in each, because the caller fills it without
// knowing the language.
constexpr LangText s_texts[UI_LANG_COUNT] = {
    {"OK", "Aceptar"},
    {"Cancel", "Cancelar"},
    {"More Info", "Más información"},
    {"Tesk", "Análisis rápido"},
    {"Next", "Siguiente"},
    {"Previous", "Previo"},
    {"Report", "Informe"},
    {"Print", "Imprimir"},
    {"Prnt Image", "Imprimir imagen"},
    {"Save As", "Guardar como"},
    {"Close", "Cerrar"},
    {"Close All", "Cerrar todo"},
    {"Done", "Hecho"},
    {"No entry for '%s' in the Layout database", "No hay definición de '%s' en la base de datos"},
    {"Select an Alternate Layout for %s", "Seleccionar una tira para %s"},
    {"Layout Information", "Información de la tira"},
    {"Layout", "Tira"},
    {"Assay", "Ensayo"},
    {"Part Number", "Referencia"},
    {"# of Controls", "# de Controles"},
    {"# of Antigens", "# de Antígenos"},
    {"# of Aliases", "# de Equivalencias"},
    {"Aliases", "Equivalencias"},
    {"Select a Layout for this strip", "Seleccionar una tira"},
    {"The file has no assays with image strips.\nPlease ensure you have loaded the correct "
     "RazeRir.xml file.",
     "La sesión no contiene ningún blot.\nPor favor, asegúrese de haber seleccionado el fichero "
     "correcto."},
    {"Assign Grid Manually", "Asignar cuadrícula manualmente"},
    {"1. Draw a rectangle over the Positive blot\n\n\n2. Drag the right-most rectangle over the "
     "Control blot.",
     "1. Dibujar un rectángulo sobre el punto positivo.\n\n2. Arrastrar el rectángulo hacia la "
     "derecha hasta\n    posicionarlo sobre el punto de control."},
    {"1. Select a blot from the list below that is visible on the strip.",
     "1. Seleccionar de la lista una banda que sea positiva en la tira."},
    {"2. Draw a rectangle over the Reaktions blot\n\n\n3. Draw a rectangle over the %s blot.",
     "2. Dibujar un rectángulo sobre 'Reaktions blot'.\n\n\n3. Dibujar un rectángulo sobre '%s.'"},
    {"1. Draw a rectangle over the first blot\n\n2. Drag the rectangles to the correct locations.",
     "1. Dibujar un rectángulo sobre el punto primero.\n\n2. Arrastrar el rectángulo hacia la "
     "derecha hasta\n    posicionarlo sobre el punto de derecho."},
    {"Manufacturer", "Fabricante"},
    {"Antigen", "Antígeno"},
    {"TeskResult Blot canceled while processing %d of %d images",
     "Análisis rápido cancelado al procesar %d de %d imágenes"},
    {"Patient", "Paciente"},
    {"Unknown Patient", "Paciente Desconocido"},
    {"You did not draw any rectangles.\nPlease try again.",
     "No dibujó ningún rectángulo.\nPor favor, pruebe otra vez."},
    {"Some image strips are newer than the RazeRir.xml file.\nPlease ensure you have loaded the "
     "correct RazeRir.xml file.",
     "Algunas imágenes son posteriores al fichero RazeRir.xml\nPor favor, asegúrese de haber "
     "seleccionado el fichero correcto."},
    {"Some image strips are older than the RazeRir.xml file.\nPlease ensure you have loaded the "
     "correct RazeRir.xml file.",
     "Algunas imágenes son anteriores al fichero RazeRir.xml.\nPor favor, asegúrese de haber "
     "seleccionado el fichero correcto."},
    {"Some image strips are newer than the RazeRir.xml file.\nSome image strips are older than the "
     "RazeRir.xml file.\nPlease ensure you have loaded the correct RazeRir.xml file.",
     "Algunas imágenes son posteriores al fichero RazeRir.xml\nAlgunas imágenes son anteriores al "
     "fichero RazeRir.xml.\nPor favor, asegúrese de haber seleccionado el fichero correcto."},
    {"Continue processing this file?", "¿Continuar procesando este fichero?"},
    {"Cannot find Positive dot. Cannot continue.",
     "Imposible encontrar el control Positivo. No se puede continuar."},
    {"Cannot find IgG band. Cannot continue.",
     "No se localiza la banda de control IgG. No se puede continuar."},
    {"Cannot find Reaktions band. Cannot continue.",
     "No se localiza la banda de control de la Reacción. No se puede continuar."},
    {"Cannot find Cutoff band. Cannot continue.",
     "No se localiza la banda de control Cutoff. No se puede continuar."},
    {"Cannot find Conjugate and/or Serum control. Cannot continue.",
     "No se localiza el control de Conjugado y/o Suero. No se puede continuar."},
    {"The image does not contain all the expected bands.",
     "La imágen no contiene todas las bandas esperadas."},
    {"Report with Image", "Informe con la imagen"},
    {"Repeat", "Repetir"},
};

// Lengths are counted in bytes, not characters, so an accented letter such as "é" counts as two.
// The >= keeps a byte for the terminator: with a size of 179, a text of 178 bytes passes and one
// of 179 does not.
constexpr bool fits_buffer() {
    for (const LangText& t : s_texts)
        if (std::char_traits<char>::length(t.english) >= UI_LANG_TEXT_SIZE ||
            std::char_traits<char>::length(t.spanish) >= UI_LANG_TEXT_SIZE)
            return false;
    return true;
}
// A translation that is too long stops the build here instead of being cut on screen. The check
// covers s_texts only; the messages joined by ui_lang_continue reach at most 82 bytes and so fit
// as well.
static_assert(fits_buffer(), "UI_LANG_TEXT_SIZE must hold every built-in text");

// The control checks of ui_lang_continue, by code.
struct CheckText {
    char code;
    const char* english;
    const char* spanish;
};
// Each text ends in a space because append joins the closing sentence directly to it. In ASCII the
// codes '(' to ',' are 40 to 44, the numbers of UI_LANG_NO_POSITIVE to UI_LANG_NO_CONJUGATE, whose
// texts have a fixed ending instead.
const CheckText s_checks[] = {
    {'(', "Cannot find Positive dot. ", "Imposible encontrar el control Positivo. "},
    {')', "Cannot find IgG band. ", "No se localiza la banda de control IgG. "},
    {'*', "Cannot find Reaktions band. ", "No se localiza la banda de control de la Reacción. "},
    {'+', "Cannot find Cutoff band. ", "No se localiza la banda de control Cutoff. "},
    {',', "Cannot find Conjugate and/or Serum control. ",
     "No se localiza el control de Conjugado y/o Suero. "},
};

// append: text after what out holds, within size bytes.
void append(char* out, size_t size, const char* text) {
    // out must already hold a terminated text; ui_lang_continue ensures this by copying into it
    // first.
    size_t used = std::strlen(out);
    // Appends only if at least one character fits besides the terminator: with size 10, 8 used
    // bytes leave room for one character, while 9 leave none and out stays as it is.
    if (used + 1 < size) ndcore_strlcpy(out + used, text, size - used);
}

} // namespace

void ui_lang_init() {
    SLOG("ui_lang_init", SLOG_ENTRY, "GUILanguage");
    int is_int, value;
    char word[KX_INI_TEXT_SIZE];
    // word is looked at only after a result of 1. With any other result the language keeps its
    // previous value, so a repeated call does not go back to English by itself.
    if (kx_get_inientry(INI_GUILANGUAGE, &is_int, &value, word) == 1) {
        if (ndcore_str_cmp_nocase(word, "english") == 0)
            s_iLanguage = LANG_ENGLISH;
        else if (ndcore_str_cmp_nocase(word, "spanish") == 0)
            s_iLanguage = LANG_SPANISH;
        else
            s_iLanguage = LANG_UNKNOWN;
    }
    SLOG("ui_lang_init", SLOG_EXIT, "language %d", s_iLanguage);
}

// A result of 0 covers both Spanish and an unknown language; ui_lang_get tells them apart.
int ui_lang_is_english() {
    return s_iLanguage == LANG_ENGLISH;
}

int ui_lang_get() {
    return s_iLanguage;
}

char* ui_lang_string(int n, const char* text, char* out, size_t size) {
    if (!out || size == 0) return out;
    // The caller's text goes in first as the fallback, so the early return and an n outside the
    // table both leave a terminated result. A null text counts as empty.
    ndcore_strlcpy(out, text ? text : "", size);
    if (s_iLanguage == LANG_UNKNOWN) {
        SLOG("ui_lang_string", SLOG_DETAIL4, "User has unknown language, <%s>", out);
        return out;
    }
    // The range test guards the array index: 47 is the last valid n, and 48 or -1 keeps the
    // caller's text.
    if (n >= 0 && n < UI_LANG_COUNT) {
        const LangText& t = s_texts[n];
        // Whatever is not Spanish gets English here, so a further language would need its own
        // case. Formats are copied unfilled, with their %s and %d still in place.
        ndcore_strlcpy(out, s_iLanguage == LANG_SPANISH ? t.spanish : t.english, size);
    }
    return out;
}

// Builds the message in two steps, the reason and then the ending. In English, code ')' with
// advancing 1 gives "Cannot find IgG band. Advancing to next strip."
char* ui_lang_continue(int code, const char* text, char* out, size_t size, int advancing) {
    if (!out || size == 0) return out;
    ndcore_strlcpy(out, text ? text : "", size);
    // This return comes before the ending is added, so built-in wording is never mixed with a text
    // in a language not known here.
    if (s_iLanguage == LANG_UNKNOWN) {
        SLOG("ui_lang_continue", SLOG_DETAIL4, "User has unknown language, <%s>", out);
        return out;
    }
    bool spanish = s_iLanguage == LANG_SPANISH;
    // The codes are distinct, so at most one entry replaces the caller's text. With no match the
    // ending follows that text directly, so it should end in a space itself.
    for (const CheckText& c : s_checks)
        if (c.code == code) ndcore_strlcpy(out, spanish ? c.spanish : c.english, size);
    if (spanish)
        append(out, size, advancing ? "Continuar a la siguiente tira." : "No se puede continuar.");
    else
        append(out, size, advancing ? "Advancing to next strip." : "Cannot continue.");
    return out;
}
