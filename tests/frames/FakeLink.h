// A device link for the tests: captures every output report the engine writes, with the output
// report size of a chosen device, and feeds answers as input reports.
#pragma once

#include "Frames.h"

#include <cstdint>
#include <mutex>
#include <vector>

using Bytes = std::vector<uint8_t>;

class FakeLink {
public:
    explicit FakeLink(int reportSize = 32)
    {
        std::lock_guard<std::mutex> lock(mutex());
        size() = reportSize;
        written().clear();
        g_kvtLinkOps.store(&kOps);
    }
    ~FakeLink() { g_kvtLinkOps.store(nullptr); }
    FakeLink(const FakeLink&) = delete;
    FakeLink& operator=(const FakeLink&) = delete;

    std::vector<Bytes> reports() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return written();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        written().clear();
    }

    // Input report [k][bytes]: the answer bytes as one report.
    static Bytes report(const Bytes& bytes)
    {
        Bytes r{static_cast<uint8_t>(bytes.size())};
        r.insert(r.end(), bytes.begin(), bytes.end());
        return r;
    }
    static void feed(const Bytes& rawReport) { KvtInputReportArrived(rawReport.data(), rawReport.size()); }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& size()
    {
        static int n = 32;
        return n;
    }
    static std::vector<Bytes>& written()
    {
        static std::vector<Bytes> w;
        return w;
    }
    static int Write(const uint8_t* report, size_t n)
    {
        std::lock_guard<std::mutex> lock(mutex());
        written().emplace_back(report, report + n);
        return 0;
    }
    static int Size()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return size();
    }
    static constexpr KvtLinkOps kOps{&FakeLink::Write, &FakeLink::Size};
};
