// container_util.h - helpers of the container tests: item lists over
// records the test owns, the sample image header of the fixtures, the
// independent Python reader, and byte patches of files.
#pragma once

#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// ItemList: a writer's list of items whose records stay the test's; only
// the items and the array are freed.
class ItemList {
  public:
    explicit ItemList(const std::vector<std::pair<int, void*>>& items);
    ~ItemList();
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ANALYSIS_ITEM** get() const { return list_; }
    // set_hdr: gives item i the auxiliary record hdr (the test's).
    void set_hdr(int i, void* hdr) { list_[i]->analysis_hdr_ptr = hdr; }
    int count() const { return n_; }

  private:
    ANALYSIS_ITEM** list_ = nullptr;
    int n_ = 0;
};

// sample_head: the record of the fixtures head_*.tvi (make_container_fixtures.py).
IMG_INFO sample_head();
bool same_head(const IMG_INFO& a, const IMG_INFO& b);

// python_check: the output of container_check.py on the files; the test
// fails when the script reports a broken layout.
std::string python_check(const std::vector<std::string>& files);

// put_u32: overwrites the 32-bit little-endian word at offset of the file.
void put_u32(const std::string& path, long offset, uint32_t value);
// cut_file: shortens the file to size bytes.
void cut_file(const std::string& path, long size);

// open_texts: the application object and the program's resource file, so
// alerts show the program's numbered texts.
void open_texts();
// alert_shown: the text of the only alert shown since the last call (""
// when none, a failure when more), then forgets the alerts.
std::string alert_shown();
// expect_alert: queues the answer of one error alert.
void expect_alert();
