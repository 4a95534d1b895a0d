// Where the bus frames meet the device link. The frame layer (Frames.cpp) cuts frames into
// output reports and collects answers; the link (Link.cpp) owns the plug-in and its devices.
// The link installs its operations while a device link is open and removes them (nullptr)
// when it closes; with no operations installed, frames are dropped and answers time out.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct KvtLinkOps {
    // Writes one output report of exactly outputReportSize() bytes (the report id is added by
    // the plug-in); 0 when sent, else the plug-in's result code.
    int (*writeReport)(const uint8_t* report, size_t size);
    // N, the device's maximum output report size (3..129).
    int (*outputReportSize)();
};

// Defined by the frame layer; set by the link (and by tests that capture the reports).
extern std::atomic<const KvtLinkOps*> g_kvtLinkOps;

// Called by the link on the reader thread for every input report of the interface device
// (size bytes, at most KVT_HID_MAX_INPUT_REPORT_SIZE). Defined by the frame layer.
void KvtInputReportArrived(const uint8_t* report, size_t size);
