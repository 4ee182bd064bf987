// zo_razerir.h - the RazeRir job of a strip (DAS) run: its result codes,
// the records its XML job file is read into (session, instrument,
// patients, assays), the run's folders and output paths, the check of the
// strip images' dates, and the bookkeeping of the strips while the run
// steps forward and back through them. The JPEG import's strip road and
// the batch engine read the job through these functions. GUI thread only.
#pragma once

#include "platform/toolkit/ndxml.h"

#include <cstddef>
#include <cstdint>

// ELISA_ERR: the results of loading a job; zo_elisa_error shows the text
// of each code but 0 and 1.
enum ELISA_ERR {
    ELISA_OK = 0,
    ELISA_CANCELLED = 1,      // the user cancelled the choice of the job file
    ELISA_NO_WRITEABLE = 2,   // the writeable folder is unknown
    ELISA_NO_IMG_FOLDER = 3,  // the job's img folder does not exist
    ELISA_XML_UNREADABLE = 9, // the job file cannot be read as XML
    ELISA_XML_NULL_NODE = 10, // no root element, or a root without children
    ELISA_NOT_RAZERIR = 11,   // the root GROUP is not the RazeRir group
    ELISA_NOT_LAYOUT = 12,    // the file is not a layout file
    ELISA_NO_MEMORY = 13,     // no memory for the job's records
    ELISA_TOO_MANY_PATIENTS = 14,
    ELISA_TOO_MANY_SESSIONS = 15,
    ELISA_NO_STRIPS = 16, // no assay with a strip image
    ELISA_UNKNOWN_ERROR = 17,
    ELISA_OUT_FOLDER = 18,      // an output folder cannot be created
    ELISA_NO_JPEG = 19,         // a folder holds no JPEG images
    ELISA_TOO_MANY_ASSAYS = 20, // more than 50 assays in use in a job or a patient
    ELISA_NAME_TOO_LONG = 21,   // an output path of the job (its composite image, text or
                                // result document) longer than a path may be
};

// zo_elisa_error_text: the text zo_elisa_error shows for code into out;
// 0 (out empty) for the codes that show nothing, else 1. A missing img
// folder is named as the last job looked for it.
int zo_elisa_error_text(int code, char* out, size_t size);

// ---------------------------------------------------------------------------
// The job's records

enum {
    RAZERIR_MAX_PATIENTS = 50,
    RAZERIR_MAX_ASSAYS = 50, // in use in a job, and in one patient
    RAZERIR_NAME_SIZE = 32,  // ID, TYPE and FILTER texts of a PARAM
    RAZERIR_CONTENT_SIZE = 256,
    RAZERIR_ATTR_SIZE = 31, // GROUP ID and TYPE texts: 30 characters
    RAZERIR_PATIENT_ID_SIZE = 24,
    RAZERIR_TEXT64_SIZE = 64, // SourcePosition, instrument ID, date text
    RAZERIR_ID_SIZE = 65,     // layout and assay IDs of an assay
    RAZERIR_PATH_SIZE = 257,
};

// RAZERIR_GROUP_TYPE, RAZERIR_GROUP_ID, RAZERIR_PARAM_ID: the indexes of
// the names a GROUP's TYPE and ID and a PARAM's ID are looked up in
// (exactly); 0 for a text that is not in the table.
enum RAZERIR_GROUP_TYPE {
    RZ_TYPE_LAYOUTSET = 1,
    RZ_TYPE_RACK = 2,
    RZ_TYPE_WELL = 3,
    RZ_TYPE_INSTRUMENT = 9,
    RZ_TYPE_PATIENT = 10,
    RZ_TYPE_RESULTS = 11,
    RZ_TYPE_ASSAY = 12,
    RZ_TYPE_SHAPE = 13,
};
enum RAZERIR_GROUP_ID {
    RZ_GID_DOTBLOT = 1,
    RZ_GID_CHEMISTRY = 4,
    RZ_GID_ZONE = 5,
    RZ_GID_RAZERIR = 6,
    RZ_GID_SOFTWAREINFO = 7,
    RZ_GID_SESSIONINFO = 8,
    RZ_GID_ROUNDRECTANGLE = 13,
    RZ_GID_PATIENTCARD = 14,
};
enum RAZERIR_PARAM_ID {
    RZ_ALGORITHM = 5,
    RZ_CX = 6,
    RZ_CY = 7,
    RZ_NAME = 8,
    RZ_NUMBER = 9,
    RZ_TYPE = 10,
    RZ_ROUNDHEIGHT = 11,
    RZ_ROUNDWIDTH = 12,
    RZ_X = 13,
    RZ_Y = 14,
    RZ_POSITION = 15,
    RZ_REMARKS = 16,
    RZ_IMGBLOTSTRIPPATH = 17,
    RZ_EXECUTION = 18,
    RZ_LASTCHANGEDATETIME = 19,
    RZ_ID = 20,
    RZ_USER = 21,
    RZ_PHASESELECTION = 22,
    RZ_DOCTORHEADER = 23,
    RZ_LABORATORYHEADER = 24,
    RZ_SOURCEPOSITION = 25,
    RZ_GROUP = 26,
    RZ_SURNAME = 27,
    RZ_BIRTHDATE = 28,
    RZ_SEX = 29,
    RZ_NOTE = 30,
    RZ_PARAM_IDS = 31,
};
// The names of the tables: the GROUP TYPE, GROUP ID and PARAM ID value of
// an index, and the TYPE name the system stores and writes for a PARAM id
// ("" where there is none).
const char* zo_razerir_group_type_name(int index);
const char* zo_razerir_group_id_name(int index);
const char* zo_razerir_param_id_name(int id);
const char* zo_razerir_param_type_name(int id);

// RAZERIR_PARAM: one stored PARAM. The ID and TYPE names come from the
// tables by id, never from the file.
struct RAZERIR_PARAM {
    int32_t id;                          // RAZERIR_PARAM_ID
    char cIDName[RAZERIR_NAME_SIZE];     // its ID name
    char cTypeName[RAZERIR_NAME_SIZE];   // its TYPE name
    char cFilter[RAZERIR_NAME_SIZE];     // FILTER attribute of the file
    char cContent[RAZERIR_CONTENT_SIZE]; // the PARAM's text
};

// SESSION_INFO: the job's session: its filter ("txxxr" when the group has
// none) and the PARAMs ID, User, LastChangeDateTime, Execution,
// PhaseSelection, DoctorHeader, LaboratoryHeader, in this order.
enum { RAZERIR_SESSION_PARAMS = 7, RAZERIR_CARD_PARAMS = 6 };
struct SESSION_INFO {
    char cFilter[RAZERIR_NAME_SIZE];
    RAZERIR_PARAM params[RAZERIR_SESSION_PARAMS];
};

struct PATIENT_CARD;

// ELISA_ASSAY: one assay (one strip) of a patient.
struct ELISA_ASSAY {
    int32_t iDots;                             // dots of the strip's grid, once analysed
    int32_t iLoadCount;                        // loads of its image in this run
    int32_t iPosition;                         // the Position PARAM
    int32_t iImageTime;                        // its image's time, minutes from 2015
    char cImageName[RAZERIR_PATH_SIZE];        // its native image's file name, once made
    char cImagePath[RAZERIR_PATH_SIZE];        // that file's path
    char cID[RAZERIR_ID_SIZE];                 // the name its layout is matched by
    char cAssay[RAZERIR_ID_SIZE];              // the assay GROUP's ID as read
    char cImgBlotStripPath[RAZERIR_PATH_SIZE]; // the strip image as the host names it
    char cRemarks[RAZERIR_CONTENT_SIZE];       // the Remarks PARAM
    PATIENT_CARD* pPatient;                    // the patient it belongs to
};

// PATIENT_CARD: one patient and its assays.
struct PATIENT_CARD {
    int32_t iNumAssays;                        // assays in use
    char cPatientID[RAZERIR_PATIENT_ID_SIZE];  // the patient GROUP's ID
    int32_t bHavePatientCard;                  // a PatientCard PARAM was stored
    RAZERIR_PARAM card[RAZERIR_CARD_PARAMS];   // Group, Name, Surname, BirthDate, Sex, Note
    char cSourcePosition[RAZERIR_TEXT64_SIZE]; // the SourcePosition PARAM
    ELISA_ASSAY assays[RAZERIR_MAX_ASSAYS];    // in file order
};

// g_cXMLDateTime: the job's Execution text.
extern char g_cXMLDateTime[RAZERIR_TEXT64_SIZE];

// xml_parseRazeRir: reads the job file at path into the records; 0, or
// ELISA_XML_UNREADABLE, _XML_NULL_NODE, _NOT_RAZERIR,
// _TOO_MANY_PATIENTS, _TOO_MANY_ASSAYS or _NO_STRIPS.
int xml_parseRazeRir(const char* path);
// xml_walkRazeRir: the same over a document already read (any source).
// Every walk starts from empty records: nothing of an earlier job stays.
int xml_walkRazeRir(ND_XMLDOC doc);

// xml_NodeType: 1 an element named "GROUP", 2 any other element, 0 not an
// element or no node.
int xml_NodeType(ND_XMLNODE node);
// xml_GroupAttr: for a GROUP element with attributes, 1 with its ID text
// (id, RAZERIR_ATTR_SIZE bytes), its TYPE text (type, the same) and their
// indexes; else 0 with the texts empty and the indexes 0.
int xml_GroupAttr(ND_XMLNODE node, char* id, int* type_index, char* type, int* id_index);
// xml_ParamAttr: for a PARAM element with attributes, 1 with its TYPE
// index and text, ID index and text (RAZERIR_ATTR_SIZE bytes each), FILTER
// (RAZERIR_NAME_SIZE) and content (RAZERIR_CONTENT_SIZE: the text of its
// first child when that is text, else empty); else 0, everything empty.
int xml_ParamAttr(ND_XMLNODE node, int* type_index, char* type, int* id_index, char* id,
                  char* filter, char* content);
// xml_SessionFilter: 1 with the FILTER attribute of a GROUP element in
// filter (RAZERIR_NAME_SIZE), "txxxr" when it has none; else 0.
int xml_SessionFilter(ND_XMLNODE node, char* filter);

void zo_init_param(RAZERIR_PARAM* param, int id);
void zo_init_sessioninfo(SESSION_INFO* session, const char* filter);
// zo_set_sessioninfo: stores a session PARAM by id (18..24); another id
// is only traced.
void zo_set_sessioninfo(SESSION_INFO* session, int id, const char* filter, const char* content);
void zo_init_patientcard(PATIENT_CARD* patient);
// zo_set_patientcard: stores a card PARAM by id (8, 26..30) and sets the
// card flag; another id is only traced.
void zo_set_patientcard(PATIENT_CARD* patient, int id, const char* filter, const char* content);

// The records as read: patients and assays in use, a patient (index 0 ..
// patients - 1, else null), the assay table's entry n (null outside 0 ..
// 49 or when empty), the session.
int zo_XML_patients();
int zo_XML_assays();
PATIENT_CARD* zo_XML_patient(int index);
ELISA_ASSAY* zo_XML_assay(int n);
const SESSION_INFO* zo_XML_session();
// zo_XML_patient_assays: that patient's assay count with its ID in name;
// 0 with name empty for an index outside 0 .. patients - 1.
int zo_XML_patient_assays(int index, char* name, size_t size);
// zo_XML_limit_assays: cuts the run to its first n assays (0 < n < the
// assays in use; otherwise nothing changes).
void zo_XML_limit_assays(int n);
// zo_razerir_instrument_id: the instrument ID into buffer.
void zo_razerir_instrument_id(char* buffer, size_t size);
// zo_XML_single: sets up one unknown patient with one assay, for a strip
// image opened without a RazeRir job. The records of a job read before
// (the run's) are set aside, not lost: zo_XML_job_back puts them back.
void zo_XML_single();
// zo_XML_job_back: the job read last, set aside by zo_XML_single since, is
// put back whole. 1 when the records now hold a job read from its file; 0
// when they hold none (none read, or the last one refused), and then they
// stay as they are.
int zo_XML_job_back();
// RAZERIR_KEPT: the job read last and its run (its records with their
// strip bookkeeping, its folders, output paths, execution time and current
// strip) set aside while another job is read for a run that may not start:
// the earlier run, past its last strip, still reports under its own job.
struct RAZERIR_KEPT;
// zo_razerir_keep: a copy of the job and its run as they are; null when
// memory runs out. zo_razerir_put_back: the kept job and run are the
// current ones again, whatever was read since, and kept is freed.
// zo_razerir_forget: frees kept. Both do nothing for null.
RAZERIR_KEPT* zo_razerir_keep();
void zo_razerir_put_back(RAZERIR_KEPT* kept);
void zo_razerir_forget(RAZERIR_KEPT* kept);
// The records' part of it (zo_razerir_keep keeps them with the run).
struct RAZERIR_RECORDS_KEPT;
RAZERIR_RECORDS_KEPT* zo_XML_keep();
void zo_XML_put_back(RAZERIR_RECORDS_KEPT* kept);
void zo_XML_forget(RAZERIR_RECORDS_KEPT* kept);
// zo_razerir_rename_assays: every assay in use whose layout ID equals
// alias (ASCII case ignored) gets name as its layout ID.
void zo_razerir_rename_assays(const char* alias, const char* name);

// ---------------------------------------------------------------------------
// The run: folders, output paths, dates, strips

// zo_elisa_getOutPath: the output folder of ini entry (its parts split at
// '\' or '/', trimmed of blanks and double quotes, joined with '/', ending
// with '/') into folder (RAZERIR_PATH_SIZE bytes), each missing part from
// the second on made. 0, or ELISA_OUT_FOLDER when a part cannot be made.
int zo_elisa_getOutPath(int ini_entry, char* folder);
// zo_razerir_longest_folder: the longest existing folder that text (split
// and trimmed as above) begins with, ending with '/' ("" when none).
void zo_razerir_longest_folder(const char* text, char* out, size_t size);
// zo_razerir_img_walk: the job folder's img folder: its parts up to a
// "Host" part, a first "Out" part and what follows it dropped (ASCII case
// ignored), joined with '/', then "img/".
void zo_razerir_img_walk(const char* job_folder, char* out, size_t size);
// zo_razerir_run_name: the run name of a job file name: the name without
// its first 7 characters and, when it contains ".xml", its last 4; empty
// when fewer characters are left than that removes.
void zo_razerir_run_name(const char* file_name, char* out, size_t size);
// zo_razerir_file_name: the text after the last '\' or '/' of path.
void zo_razerir_file_name(const char* path, char* out, size_t size);
// zo_razerir_set_job: the run of the job file at path with its three
// output folders: the job's folder, img folder, run name and output
// paths. 0, or ELISA_NO_IMG_FOLDER when the img folder does not exist
// (the output paths are then empty).
int zo_razerir_set_job(const char* path, const char* xml_folder, const char* text_folder,
                       const char* image_folder);
// zo_razerir_folder / zo_razerir_imgroot: the job's folder and img folder.
const char* zo_razerir_folder();
const char* zo_razerir_imgroot();
// The output paths of the run's strip composite, text report and XML
// result ("" before a job).
void zo_razerir_tvxpath(char* out, size_t size);
void zo_razerir_txtpath(char* out, size_t size);
void zo_razerir_xmlpath(char* out, size_t size);

// zo_minutes: minutes from 1 January 2015 00:00 to the date, every year
// divisible by 4 a leap year; years before 2015 add none.
int32_t zo_minutes(int year, int month, int day, int hour, int minute);
// zo_execution_time: the job's execution time from its text "d/m/y h:m";
// a text without all five numbers in range leaves the job without one
// (the date check is then skipped). 1 when read, else 0.
int zo_execution_time(const char* text);
// zo_elisa_check_filedates: 1 when every strip image's time fits the job's
// execution time (ini ElisaTooNew, ElisaTooOld), or the user went on
// (ElisaOverride "yes"); 0 otherwise, also when a strip image is missing
// (without an alert: the out-log says which).
int zo_elisa_check_filedates();
// zo_razerir_numimages: the run's strip images: the assays in use, cut to
// the ini's TeskImages when that lies between 0 and them; 0 without a job.
int zo_razerir_numimages();
// zo_razerir_imagepath: makes strip index current: its image path (img
// folder + the file name of its ImgBlotStripPath) and file name, its
// layout matched and loaded, and that layout's dots; an index outside the
// run leaves the path empty and the dots 0.
void zo_razerir_imagepath(const char* caller, int index, char* path, size_t path_size, char* name,
                          size_t name_size, int* dots);
// zo_razerir_curr_assay: the current strip's assay, or null.
ELISA_ASSAY* zo_razerir_curr_assay();
// zo_elisa_layout_found: 1 when the current strip's layout is in the
// layout database.
int zo_elisa_layout_found();

// Strip bookkeeping on the assay of strip index n; an index outside 0 ..
// 49 or an empty entry answers 0 or does nothing.
// zo_elisa_dasalready: 1 when its image was loaded more than once.
int zo_elisa_dasalready(int n);
// zo_elisa_dasalready_bump: counts one more load.
void zo_elisa_dasalready_bump(int n);
// zo_elisa_dasalready_save: counts one load and keeps its native image's
// path and file name.
void zo_elisa_dasalready_save(int n, const char* path, const char* name);
// zo_elisa_dasalready_info: 1 with the kept path, name and dots when it
// was loaded before; else 0 with empty texts and 0 dots.
int zo_elisa_dasalready_info(int n, char* path, size_t path_size, char* name, size_t name_size,
                             int* dots);
// zo_elisa_dasalready_savedots: keeps the dot count of its grid.
void zo_elisa_dasalready_savedots(int n, int dots);

// s_iElisaDots: the number of dots of the current strip's layout; set by
// the strip import and the layout choice, read by the strip labels.
extern int s_iElisaDots;

// zo_razerir_reset: no job at all (for tests).
void zo_razerir_reset();
