// zo_msg.h - numbered application messages (questions before replacing or
// deleting an image, import and analysis messages): list "StrL1" of module
// "zo_msg" of the GUI resource file.
#pragma once

// ZO_MSG_ID: the numbers of the texts, named as their users arrive.
enum ZO_MSG_ID : int {
    ZO_MSG_LOCKED = 108, // an image is locked (in use); %s the image; answered Yes or No
};

// zo_msg: text n. The text belongs to the toolkit and is valid until the
// resources are reopened; a missing text gives "". Callers pass it on at
// once, most often as the format of mh_alert with the user's data as its
// arguments.
const char* zo_msg(int n);
