// zo_razerir_xml.cpp - reads a RazeRir job file (the XML a strip
// instrument's host leaves for a run) into fixed records: the session,
// the instrument ID, up to 50 patients with their card and assays, and the
// table of the assays in use in file order, which the strip run walks.
//
// The dialect has two elements, GROUP and PARAM; the walk follows the
// shape below and skips everything else, white-space text included:
//
//   GROUP ID="RazeRir"
//     GROUP ID="SessionInfo" FILTER=..   PARAMs ID, User, Execution, ...
//     GROUP TYPE="Instrument" ID=<instrument>
//       GROUP TYPE="Patient" ID=<patient>        one per patient
//         PARAM ID="SourcePosition"
//         GROUP ID="PatientCard"                 PARAMs Group, Name, ...
//         GROUP TYPE="Assay" ID=<layout name>    one per strip
//           GROUP TYPE="Results"
//             GROUP                              PARAMs Position,
//                                                ImgBlotStripPath, Remarks
//
// The file is untrusted: every text is cut to its field on a character
// boundary, the tables' limits (50 patients, 50 assays in a job and in a
// patient) refuse the job with a code rather than overflow, and every walk
// starts from empty records, so nothing of an earlier job is left behind.

#include "assays/zo_razerir.h"

#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>
#include <new>

char g_cXMLDateTime[RAZERIR_TEXT64_SIZE] = "";

namespace {

PATIENT_CARD s_sPatients[RAZERIR_MAX_PATIENTS];
int s_iPatients = 0;
ELISA_ASSAY* s_pAssays[RAZERIR_MAX_ASSAYS];
int s_iAssaysInUse = 0;
SESSION_INFO s_sSession;
char s_cInstrumentID[RAZERIR_TEXT64_SIZE] = "";
int s_iImagePaths = 0;

// s_bJob: the records hold a job read from its file, not the unknown
// patient of a strip image opened without one.
bool s_bJob = false;
// JOB_ASIDE: what of a job's records the unknown patient takes over (the
// counts, the first patient and the first entry of the assay table), set
// aside until zo_XML_job_back puts it back. The job's other records are
// not touched by the unknown patient.
struct JOB_ASIDE {
    bool held;
    int patients, assays;
    PATIENT_CARD first;
    ELISA_ASSAY* assay0;
};
JOB_ASIDE s_aside;

const char* const kGroupTypes[] = {"", "LayoutSet",  "Rack",    "Well",    "",      "",     "", "",
                                   "", "Instrument", "Patient", "Results", "Assay", "Shape"};
const char* const kGroupIDs[] = {
    "", "DotBlot", "", "", "Chemistry",      "Zone",       "RazeRir", "SoftwareInfo", "SessionInfo",
    "", "",        "", "", "RoundRectangle", "PatientCard"};
const char* const kParamIDs[RZ_PARAM_IDS] = {"",
                                             "",
                                             "",
                                             "",
                                             "",
                                             "Algorithm",
                                             "CX",
                                             "CY",
                                             "Name",
                                             "Number",
                                             "Type",
                                             "RoundHeight",
                                             "RoundWidth",
                                             "X",
                                             "Y",
                                             "Position",
                                             "Remarks",
                                             "ImgBlotStripPath",
                                             "Execution",
                                             "LastChangeDateTime",
                                             "ID",
                                             "User",
                                             "PhaseSelection",
                                             "DoctorHeader",
                                             "LaboratoryHeader",
                                             "SourcePosition",
                                             "Group",
                                             "Surname",
                                             "BirthDate",
                                             "Sex",
                                             "Note"};
const char* const kParamTypes[RZ_PARAM_IDS] = {
    "",       "Long",   "String",     "Shape",      "RackType", "",        "",          "",
    "",       "",       "",           "",           "",         "Long",    "Long",      "Long",
    "String", "String", "DateTime",   "DateTime",   "String",   "String",  "String",    "String",
    "String", "String", "String[32]", "String[32]", "Date",     "SexType", "String[50]"};

// The session PARAMs and the card PARAMs in their records' order.
const int kSessionIDs[RAZERIR_SESSION_PARAMS] = {RZ_ID,
                                                 RZ_USER,
                                                 RZ_LASTCHANGEDATETIME,
                                                 RZ_EXECUTION,
                                                 RZ_PHASESELECTION,
                                                 RZ_DOCTORHEADER,
                                                 RZ_LABORATORYHEADER};
const int kCardIDs[RAZERIR_CARD_PARAMS] = {RZ_GROUP,     RZ_NAME, RZ_SURNAME,
                                           RZ_BIRTHDATE, RZ_SEX,  RZ_NOTE};

template <size_t N> int lookup(const char* const (&table)[N], const char* text) {
    if (!text || !text[0]) return 0;
    for (size_t i = 1; i < N; i++)
        if (table[i][0] && std::strcmp(table[i], text) == 0) return (int)i;
    return 0;
}

void copy(char* out, size_t size, const char* text) {
    ndcore_strlcpy(out, text ? text : "", size);
}

bool is_param(ND_XMLNODE node) {
    return ndxml_kind(node) == NDXML_ELEMENT && std::strcmp(ndxml_name(node), "PARAM") == 0;
}

bool has_children(ND_XMLNODE node) {
    return ndxml_first_child(node) != nullptr;
}

// PARAM_READ: what the walk keeps of a PARAM: its id, FILTER and text.
struct PARAM_READ {
    int id = 0;
    char filter[RAZERIR_NAME_SIZE];
    char content[RAZERIR_CONTENT_SIZE];
};
PARAM_READ read_param(ND_XMLNODE node) {
    PARAM_READ r;
    char type[RAZERIR_ATTR_SIZE], id[RAZERIR_ATTR_SIZE];
    int type_index = 0;
    xml_ParamAttr(node, &type_index, type, &r.id, id, r.filter, r.content);
    return r;
}

// The assays of a patient that has no room left are read here, so that a
// job is refused only when such an assay turns out to be in use.
ELISA_ASSAY s_sOverflow;

// read_assay: one assay GROUP of patient; *in_use 1 when it has a Results
// group. ELISA_TOO_MANY_ASSAYS when it is in use and no room is left.
int read_assay(ND_XMLNODE node, PATIENT_CARD* patient, const char* id, int* in_use) {
    const bool room =
        patient->iNumAssays < RAZERIR_MAX_ASSAYS && s_iAssaysInUse < RAZERIR_MAX_ASSAYS;
    ELISA_ASSAY* a = room ? &patient->assays[patient->iNumAssays] : &s_sOverflow;
    std::memset(a, 0, sizeof *a);
    a->pPatient = patient;
    copy(a->cID, sizeof a->cID, id);
    copy(a->cAssay, sizeof a->cAssay, id);
    int use_result = 0;
    for (ND_XMLNODE r = ndxml_first_child(node); r; r = ndxml_next(r)) {
        if (!has_children(r)) continue;
        char gid[RAZERIR_ATTR_SIZE], gtype[RAZERIR_ATTR_SIZE];
        int type_index = 0, id_index = 0;
        xml_GroupAttr(r, gid, &type_index, gtype, &id_index);
        use_result = type_index == RZ_TYPE_RESULTS;
        for (ND_XMLNODE g = ndxml_first_child(r); g; g = ndxml_next(g)) {
            if (!has_children(g)) continue;
            for (ND_XMLNODE p = ndxml_first_child(g); p; p = ndxml_next(p)) {
                if (!is_param(p)) continue;
                const PARAM_READ q = read_param(p);
                const int pi = q.id;
                const char* content = q.content;
                if (!use_result) continue;
                if (pi == RZ_POSITION) {
                    long v = ndcore_str_to_int(content);
                    a->iPosition = v > INT32_MAX   ? INT32_MAX
                                   : v < INT32_MIN ? INT32_MIN
                                                   : (int32_t)v;
                } else if (pi == RZ_REMARKS) {
                    copy(a->cRemarks, sizeof a->cRemarks, content);
                } else if (pi == RZ_IMGBLOTSTRIPPATH) {
                    copy(a->cImgBlotStripPath, sizeof a->cImgBlotStripPath, content);
                    s_iImagePaths++;
                }
            }
        }
    }
    *in_use = use_result;
    if (!use_result) return ELISA_OK;
    if (!room) {
        SLOG("xml_parseRazeRir", SLOG_ERROR, "patient <%s>: more than %d assays in use",
             patient->cPatientID, RAZERIR_MAX_ASSAYS);
        return ELISA_TOO_MANY_ASSAYS;
    }
    s_pAssays[s_iAssaysInUse++] = a;
    patient->iNumAssays++;
    return ELISA_OK;
}

// read_patient: one element child of the instrument group.
int read_patient(ND_XMLNODE node) {
    if (s_iPatients >= RAZERIR_MAX_PATIENTS) return ELISA_TOO_MANY_PATIENTS;
    PATIENT_CARD* patient = &s_sPatients[s_iPatients];
    std::memset(patient, 0, sizeof *patient);
    zo_init_patientcard(patient);
    char id[RAZERIR_ATTR_SIZE], type[RAZERIR_ATTR_SIZE];
    int type_index = 0, id_index = 0;
    xml_GroupAttr(node, id, &type_index, type, &id_index);
    copy(patient->cPatientID, sizeof patient->cPatientID, id);
    if (!has_children(node))
        SLOG("xml_parseRazeRir", SLOG_WARNING, "BIG Trouble: patient has no children");
    int use_patient = 0;
    for (ND_XMLNODE k = ndxml_first_child(node); k; k = ndxml_next(k)) {
        switch (xml_NodeType(k)) {
        case 2: {
            const PARAM_READ q = read_param(k);
            if (q.id == RZ_SOURCEPOSITION)
                copy(patient->cSourcePosition, sizeof patient->cSourcePosition, q.content);
            break;
        }
        case 1: {
            char gid[RAZERIR_ATTR_SIZE], gtype[RAZERIR_ATTR_SIZE];
            int gt = 0, gi = 0;
            xml_GroupAttr(k, gid, &gt, gtype, &gi);
            if (gi == RZ_GID_PATIENTCARD) {
                for (ND_XMLNODE p = ndxml_first_child(k); p; p = ndxml_next(p)) {
                    if (!is_param(p)) continue;
                    const PARAM_READ q = read_param(p);
                    zo_set_patientcard(patient, q.id, q.filter, q.content);
                }
            } else if (gt == RZ_TYPE_ASSAY) {
                if (!has_children(k)) {
                    SLOG("xml_parseRazeRir", SLOG_WARNING, "BIG Trouble: assay has no children");
                    break;
                }
                int in_use = 0;
                const int r = read_assay(k, patient, gid, &in_use);
                if (r != ELISA_OK) return r;
                if (in_use) use_patient = 1;
            }
            break;
        }
        default:
            break;
        }
    }
    // a patient without an assay in use leaves its slot to the next one
    if (use_patient) s_iPatients++;
    return ELISA_OK;
}

void read_session(ND_XMLNODE node) {
    if (!has_children(node)) return;
    char filter[RAZERIR_NAME_SIZE];
    xml_SessionFilter(node, filter);
    zo_init_sessioninfo(&s_sSession, filter);
    for (ND_XMLNODE p = ndxml_first_child(node); p; p = ndxml_next(p)) {
        if (!is_param(p)) continue;
        const PARAM_READ q = read_param(p);
        zo_set_sessioninfo(&s_sSession, q.id, q.filter, q.content);
        if (q.id == RZ_EXECUTION) {
            copy(g_cXMLDateTime, sizeof g_cXMLDateTime, q.content);
            zo_execution_time(q.content);
        }
    }
}

// empty_job: no patient, no assay, an empty session, instrument and date.
void empty_job() {
    s_bJob = false;
    s_aside.held = false;
    s_iPatients = 0;
    s_iAssaysInUse = 0;
    s_iImagePaths = 0;
    std::memset(s_pAssays, 0, sizeof s_pAssays);
    std::memset(s_sPatients, 0, sizeof s_sPatients);
    zo_init_sessioninfo(&s_sSession, "txxxr");
    s_cInstrumentID[0] = 0;
    g_cXMLDateTime[0] = 0;
    zo_execution_time("");
}

} // namespace

const char* zo_razerir_group_type_name(int index) {
    return index > 0 && index < (int)(sizeof kGroupTypes / sizeof *kGroupTypes) ? kGroupTypes[index]
                                                                                : "";
}
const char* zo_razerir_group_id_name(int index) {
    return index > 0 && index < (int)(sizeof kGroupIDs / sizeof *kGroupIDs) ? kGroupIDs[index] : "";
}
const char* zo_razerir_param_id_name(int id) {
    return id > 0 && id < RZ_PARAM_IDS ? kParamIDs[id] : "";
}
const char* zo_razerir_param_type_name(int id) {
    return id > 0 && id < RZ_PARAM_IDS ? kParamTypes[id] : "";
}

int xml_NodeType(ND_XMLNODE node) {
    if (ndxml_kind(node) != NDXML_ELEMENT) return 0;
    return std::strcmp(ndxml_name(node), "GROUP") == 0 ? 1 : 2;
}

int xml_GroupAttr(ND_XMLNODE node, char* id, int* type_index, char* type, int* id_index) {
    id[0] = type[0] = 0;
    *type_index = *id_index = 0;
    if (xml_NodeType(node) != 1 || !ndxml_has_attrs(node)) return 0;
    ndxml_attr(node, "ID", id, RAZERIR_ATTR_SIZE);
    ndxml_attr(node, "TYPE", type, RAZERIR_ATTR_SIZE);
    *type_index = lookup(kGroupTypes, type);
    *id_index = lookup(kGroupIDs, id);
    return 1;
}

int xml_ParamAttr(ND_XMLNODE node, int* type_index, char* type, int* id_index, char* id,
                  char* filter, char* content) {
    type[0] = id[0] = filter[0] = content[0] = 0;
    *type_index = *id_index = 0;
    if (xml_NodeType(node) != 2 || !ndxml_has_attrs(node)) return 0;
    ndxml_attr(node, "TYPE", type, RAZERIR_ATTR_SIZE);
    ndxml_attr(node, "ID", id, RAZERIR_ATTR_SIZE);
    ndxml_attr(node, "FILTER", filter, RAZERIR_NAME_SIZE);
    // an empty PARAM, or one that begins with anything but text, holds nothing
    ndxml_first_text(node, content, RAZERIR_CONTENT_SIZE);
    *type_index = lookup(kParamTypes, type);
    *id_index = lookup(kParamIDs, id);
    SLOG("xml_ParamAttr", SLOG_DETAIL0, "<%s> %d <%s> %d", id, *id_index, type, *type_index);
    return 1;
}

int xml_SessionFilter(ND_XMLNODE node, char* filter) {
    copy(filter, RAZERIR_NAME_SIZE, "txxxr");
    if (xml_NodeType(node) != 1) return 0;
    char f[RAZERIR_NAME_SIZE];
    if (ndxml_attr(node, "FILTER", f, sizeof f)) copy(filter, RAZERIR_NAME_SIZE, f);
    return 1;
}

void zo_init_param(RAZERIR_PARAM* param, int id) {
    std::memset(param, 0, sizeof *param);
    param->id = id;
}

static void set_param(RAZERIR_PARAM* p, int id, const char* filter, const char* content) {
    zo_init_param(p, id);
    copy(p->cIDName, sizeof p->cIDName, zo_razerir_param_id_name(id));
    copy(p->cTypeName, sizeof p->cTypeName, zo_razerir_param_type_name(id));
    copy(p->cFilter, sizeof p->cFilter, filter);
    copy(p->cContent, sizeof p->cContent, content);
}

void zo_init_sessioninfo(SESSION_INFO* session, const char* filter) {
    copy(session->cFilter, sizeof session->cFilter, filter);
    for (int i = 0; i < RAZERIR_SESSION_PARAMS; i++)
        zo_init_param(&session->params[i], kSessionIDs[i]);
}

// store: the PARAM of id into the slot of params whose id it is; false
// (traced under caller) when no slot has it.
static bool store(RAZERIR_PARAM* params, const int* ids, int n, int id, const char* filter,
                  const char* content, const char* caller) {
    for (int i = 0; i < n; i++)
        if (ids[i] == id) {
            set_param(&params[i], id, filter, content);
            return true;
        }
    SLOG(caller, SLOG_WARNING, "BIG TROUBLE: %d unknown field", id);
    return false;
}

void zo_set_sessioninfo(SESSION_INFO* session, int id, const char* filter, const char* content) {
    store(session->params, kSessionIDs, RAZERIR_SESSION_PARAMS, id, filter, content,
          "zo_set_sessioninfo");
}

void zo_init_patientcard(PATIENT_CARD* patient) {
    patient->bHavePatientCard = 0;
    for (int i = 0; i < RAZERIR_CARD_PARAMS; i++)
        zo_init_param(&patient->card[i], kCardIDs[i]);
}

void zo_set_patientcard(PATIENT_CARD* patient, int id, const char* filter, const char* content) {
    if (store(patient->card, kCardIDs, RAZERIR_CARD_PARAMS, id, filter, content,
              "zo_set_patientcard"))
        patient->bHavePatientCard = 1;
}

int xml_walkRazeRir(ND_XMLDOC doc) {
    empty_job();
    if (!doc) return ELISA_XML_UNREADABLE;
    ND_XMLNODE root = ndxml_root(doc);
    if (!root || !has_children(root)) return ELISA_XML_NULL_NODE;
    char id[RAZERIR_ATTR_SIZE], type[RAZERIR_ATTR_SIZE];
    int type_index = 0, id_index = 0;
    xml_GroupAttr(root, id, &type_index, type, &id_index);
    if (id_index != RZ_GID_RAZERIR) return ELISA_NOT_RAZERIR;
    int r = ELISA_OK;
    for (ND_XMLNODE c = ndxml_first_child(root); c && r == ELISA_OK; c = ndxml_next(c)) {
        xml_GroupAttr(c, id, &type_index, type, &id_index);
        if (id_index == RZ_GID_SESSIONINFO) {
            read_session(c);
        } else if (type_index == RZ_TYPE_INSTRUMENT) {
            copy(s_cInstrumentID, sizeof s_cInstrumentID, id);
            // only elements are patients: the white space of a
            // pretty-printed file is not
            for (ND_XMLNODE p = ndxml_first_child(c); p && r == ELISA_OK; p = ndxml_next(p))
                if (ndxml_kind(p) == NDXML_ELEMENT) r = read_patient(p);
        }
    }
    if (r == ELISA_OK && s_iImagePaths == 0) r = ELISA_NO_STRIPS;
    if (r != ELISA_OK) {
        // a refused job leaves no strips to run
        s_iPatients = s_iAssaysInUse = 0;
        std::memset(s_pAssays, 0, sizeof s_pAssays);
    }
    s_bJob = r == ELISA_OK;
    return r;
}

int xml_parseRazeRir(const char* path) {
    SLOG("xml_parseRazeRir", SLOG_ENTRY, "<%s>", path ? path : "");
    ND_XMLDOC doc = ndxml_read_file(path);
    const int r = xml_walkRazeRir(doc);
    ndxml_free(doc);
    SLOG("xml_parseRazeRir", SLOG_EXIT, "%d patients, %d assays, %d", s_iPatients, s_iAssaysInUse,
         r);
    return r;
}

int zo_XML_patients() {
    return s_iPatients;
}

int zo_XML_assays() {
    return s_iAssaysInUse;
}

PATIENT_CARD* zo_XML_patient(int index) {
    return index >= 0 && index < s_iPatients ? &s_sPatients[index] : nullptr;
}

ELISA_ASSAY* zo_XML_assay(int n) {
    return n >= 0 && n < RAZERIR_MAX_ASSAYS ? s_pAssays[n] : nullptr;
}

const SESSION_INFO* zo_XML_session() {
    return &s_sSession;
}

int zo_XML_patient_assays(int index, char* name, size_t size) {
    if (name && size) name[0] = 0;
    if (index < 0 || index >= s_iPatients) {
        SLOG("zo_XML_patient_assays", SLOG_WARNING, "Bad Patient# %d, 0", index);
        return 0;
    }
    if (name && size) copy(name, size, s_sPatients[index].cPatientID);
    return s_sPatients[index].iNumAssays;
}

void zo_XML_limit_assays(int n) {
    if (n > 0 && n < s_iAssaysInUse) s_iAssaysInUse = n;
}

void zo_razerir_instrument_id(char* buffer, size_t size) {
    if (buffer && size) copy(buffer, size, s_cInstrumentID);
}

void zo_XML_single() {
    SLOG("zo_XML_single", SLOG_DETAIL4, "one unknown patient%s",
         s_bJob ? ", the job set aside" : "");
    if (s_bJob) {
        s_aside.held = true;
        s_aside.patients = s_iPatients;
        s_aside.assays = s_iAssaysInUse;
        s_aside.first = s_sPatients[0];
        s_aside.assay0 = s_pAssays[0];
        s_bJob = false;
    }
    s_iPatients = 1;
    s_iAssaysInUse = 1;
    PATIENT_CARD* p = &s_sPatients[0];
    char unknown[UI_LANG_TEXT_SIZE];
    ui_lang_string(UI_LANG_UNKNOWN_PATIENT, "Unknown Patient", unknown, sizeof unknown);
    copy(p->cPatientID, sizeof p->cPatientID, unknown);
    p->iNumAssays = 1;
    ELISA_ASSAY* a = &p->assays[0];
    a->iPosition = 1;
    a->cID[0] = a->cAssay[0] = a->cImgBlotStripPath[0] = a->cRemarks[0] = 0;
    a->pPatient = p;
    s_pAssays[0] = a;
}

int zo_XML_job_back() {
    if (s_aside.held) {
        s_sPatients[0] = s_aside.first;
        s_iPatients = s_aside.patients;
        s_iAssaysInUse = s_aside.assays;
        s_pAssays[0] = s_aside.assay0;
        s_aside.held = false;
        s_bJob = true;
        SLOG("zo_XML_job_back", SLOG_DETAIL4, "the job back: %d patients, %d assays", s_iPatients,
             s_iAssaysInUse);
    }
    return s_bJob ? 1 : 0;
}

void zo_razerir_rename_assays(const char* alias, const char* name) {
    if (!alias || !name) return;
    for (int i = 0; i < s_iAssaysInUse; i++)
        if (s_pAssays[i] && ndcore_str_cmp_nocase(s_pAssays[i]->cID, alias) == 0)
            copy(s_pAssays[i]->cID, sizeof s_pAssays[i]->cID, name);
}

// The records are copied whole and put back into the same places, so the
// assay table's pointers and each assay's patient stay right.
struct RAZERIR_RECORDS_KEPT {
    PATIENT_CARD patients[RAZERIR_MAX_PATIENTS];
    int patient_count;
    ELISA_ASSAY* assays[RAZERIR_MAX_ASSAYS];
    int assays_in_use;
    SESSION_INFO session;
    char instrument[RAZERIR_TEXT64_SIZE];
    int image_paths;
    bool job;
    JOB_ASIDE aside;
    char date_time[RAZERIR_TEXT64_SIZE];
};

RAZERIR_RECORDS_KEPT* zo_XML_keep() {
    auto* k = new (std::nothrow) RAZERIR_RECORDS_KEPT;
    if (!k) return nullptr;
    std::memcpy(k->patients, s_sPatients, sizeof s_sPatients);
    k->patient_count = s_iPatients;
    std::memcpy(k->assays, s_pAssays, sizeof s_pAssays);
    k->assays_in_use = s_iAssaysInUse;
    k->session = s_sSession;
    std::memcpy(k->instrument, s_cInstrumentID, sizeof s_cInstrumentID);
    k->image_paths = s_iImagePaths;
    k->job = s_bJob;
    k->aside = s_aside;
    std::memcpy(k->date_time, g_cXMLDateTime, sizeof g_cXMLDateTime);
    return k;
}

void zo_XML_put_back(RAZERIR_RECORDS_KEPT* k) {
    if (!k) return;
    std::memcpy(s_sPatients, k->patients, sizeof s_sPatients);
    s_iPatients = k->patient_count;
    std::memcpy(s_pAssays, k->assays, sizeof s_pAssays);
    s_iAssaysInUse = k->assays_in_use;
    s_sSession = k->session;
    std::memcpy(s_cInstrumentID, k->instrument, sizeof s_cInstrumentID);
    s_iImagePaths = k->image_paths;
    s_bJob = k->job;
    s_aside = k->aside;
    std::memcpy(g_cXMLDateTime, k->date_time, sizeof g_cXMLDateTime);
    delete k;
    SLOG("zo_XML_put_back", SLOG_DETAIL4, "%d patients, %d assays back", s_iPatients,
         s_iAssaysInUse);
}

void zo_XML_forget(RAZERIR_RECORDS_KEPT* k) {
    delete k;
}
