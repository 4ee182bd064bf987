// tvx_models.h - the cameras and scanners the program knows: the camera
// model table (checked against devices.ini at start-up), the camera
// equipment records and the scanner equipment records (bed sizes,
// brightness range, resolutions), which the devices.ini names and data
// source fill at run time. GUI thread only.
#pragma once

// CAM_MODEL: one row of the camera model table.
struct CAM_MODEL {
    char name[40]; // as devices.ini names it (upper case)
    int device;    // image device code written into image headers
    int color;     // 1 colour camera
};

// CAM_EREC: a camera equipment record.
struct CAM_EREC {
    char name[21];         // matched against the devices.ini access name
    char short_name[21];   // from devices.ini Name
    char data_source[260]; // from devices.ini DataSource
    int color;             // 1 colour camera
    int invert_default;    // first state of the camera dialog's invert box
    int bit_depth;         // depth asked for: 8 below 9, else 16
};

// SCAN_EREC: a scanner equipment record.
struct SCAN_EREC {
    char name[21];                         // matched against the devices.ini access name
    char short_name[21];                   // from devices.ini Name
    char data_source[260];                 // from devices.ini DataSource
    int auto_calibrate;                    // overwritten the first time the scanner command runs
    int native;                            // 1 native transfer, 0 memory transfer
    int adapter_known;                     // 0: the scanner dialog tests the transparency adapter
    int row_order;                         // ClipDib's row-order flag for the strip and image area
    int bit_depth;                         // depth asked for: 8 below 9, else 16
    double refl_length, refl_width;        // reflective scan size, inches
    double trans_length, trans_width;      // transmissive scan size, inches
    double refl_shift;                     // added to the rows of reflective scans, cm
    int max_refl_length, max_refl_width;   // largest values of the dialog's fields, cm
    int max_trans_length, max_trans_width; //
    char max_refl_length_text[11], max_refl_width_text[11]; // what clamped fields show
    char max_trans_length_text[11], max_trans_width_text[11];
    int brightness_min, brightness_max;
    char brightness_min_text[11], brightness_max_text[11];
    int resolutions[4]; // dots per inch of the dialog's four choices
};

// IsTvxCamera: 1 when name (compared exactly) is a camera model, with its
// colour flag in *color (null skipped); 0 otherwise.
int IsTvxCamera(const char* name, int* color);
// LoadTvxCamera: 1 when access is a camera model: keeps data_source (the
// source the unattended camera acquisition opens) and short_name, and
// makes the model's device code the kit's device attribute; 0 otherwise.
int LoadTvxCamera(const char* access, const char* data_source, const char* short_name);
// GetTvxCameraSource, GetTvxCameraShortName: what LoadTvxCamera kept ("").
const char* GetTvxCameraSource();
const char* GetTvxCameraShortName();
// IsTvxScanner: 1 when a scanner equipment record has that name.
int IsTvxScanner(const char* name);
// LoadTvxScanner: 1 when access names a scanner record, which becomes the
// current one; only the name is used.
int LoadTvxScanner(const char* access, const char* data_source, const char* short_name);
// FindScannerERecord / FindCameraERecord: the equipment record of that
// name, made the current one, or null (the current one unchanged).
SCAN_EREC* FindScannerERecord(const char* name);
CAM_EREC* FindCameraERecord(const char* name);
