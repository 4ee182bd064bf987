// fuzz_razerir.cpp - libFuzzer target over the RazeRir job walk. Every
// input is read as an XML document from memory and walked into the job's
// records; whatever the code, the counts stay within the tables, the
// assay table holds exactly the assays in use, each of a patient in use,
// and every text stays terminated within its field.

#include "assays/zo_razerir.h"
#include "fuzz/fuzz_util.h"
#include "platform/toolkit/ndxml.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_setup("razerir");
    ND_XMLDOC doc = ndxml_read_memory(data, (long)size);
    const int r = xml_walkRazeRir(doc);
    ndxml_free(doc);
    const int patients = zo_XML_patients(), assays = zo_XML_assays();
    if (patients < 0 || patients > RAZERIR_MAX_PATIENTS || assays < 0 ||
        assays > RAZERIR_MAX_ASSAYS)
        __builtin_trap();
    if (r != 0 && (patients || assays)) __builtin_trap();
    int total = 0;
    for (int p = 0; p < patients; p++) {
        const PATIENT_CARD* pc = zo_XML_patient(p);
        if (!pc || pc->iNumAssays < 1 || pc->iNumAssays > RAZERIR_MAX_ASSAYS) __builtin_trap();
        if (!memchr(pc->cPatientID, 0, sizeof pc->cPatientID)) __builtin_trap();
        total += pc->iNumAssays;
    }
    if (total != assays) __builtin_trap();
    for (int n = 0; n < assays; n++) {
        const ELISA_ASSAY* a = zo_XML_assay(n);
        if (!a || !a->pPatient || !memchr(a->cImgBlotStripPath, 0, sizeof a->cImgBlotStripPath) ||
            !memchr(a->cRemarks, 0, sizeof a->cRemarks) || !memchr(a->cID, 0, sizeof a->cID))
            __builtin_trap();
    }
    if (!memchr(g_cXMLDateTime, 0, sizeof g_cXMLDateTime)) __builtin_trap();
    return 0;
}
