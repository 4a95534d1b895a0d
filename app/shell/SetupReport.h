// The text reports of a setup: the whole setup (from the load list's Display) and one loudspeaker
// (from the system setup window). Both are made by one builder from the engine's getters, which
// format the current loudspeaker's values; the builder only strings their texts together.
//
// The builder is plain C++ without Qt: it runs where the engine may be called (on the
// EngineWorker, under EngineLock) and returns the report as the engine's bytes (UTF-8 as far as
// the file holds UTF-8; the window turns other bytes into replacement characters). The texts that
// come from the translation and the date are looked up by the caller on the GUI thread.
#pragma once

#include <string>

// The engine getters the report reads; the application's is KvtEngineReportReader (CEngineAPI).
// Every text getter writes into a buffer of kReportTextSize bytes, SetKVTOpenedFile into a path
// slot of 304.
class KvtReportReader {
public:
    virtual ~KvtReportReader() = default;

    virtual void Mode(char* out) = 0;
    virtual bool GetAllChannelNames(char* out, unsigned index) = 0;
    virtual void SetCurrentID(int id) = 0;
    virtual int GetCurrentID() = 0;
    virtual bool SubwooferType() = 0;
    virtual bool TwoWayType() = 0;
    virtual bool ThreeWayType() = 0;
    virtual int GetRunningID(char* label) = 0;
    virtual int GetRunningIDOfSerial(unsigned serial) = 0;
    virtual int ToInteger(char* text) = 0;
    virtual void SetKVTOpenedFile(char* out) = 0;

    virtual int GetMonCable() = 0;
    virtual void ReadMonData(int record, int& level10, int& axisHalf, int& placement) = 0;
    virtual void GetLoudspeakerString(char* name, char* model, char* serial, char* hardware, char* controller,
                                      char* dsp) = 0;
    virtual bool CheckDigital() = 0;
    virtual void GetMonitorChannelData(int id, char* out) = 0;
    virtual void GetSensitivityStr(char* text) = 0;
    virtual void GetDistance(char* text) = 0;
    virtual void DistanceUnit(bool write, int& inches) = 0;
    virtual void GetDelay(char* text) = 0;
    virtual void GetAxis(char* text) = 0;
    virtual void GetCompensations(bool edit, int& word) = 0;
    virtual void GetFilterStr(int band, char* hz, char* dB, char* q) = 0;
    virtual bool getModelSupportsDBM(char* model) = 0;
    virtual void getExtraGain(int& gain) = 0;
    virtual bool CoAxial(int rid) = 0;

    virtual void LoadSubSetupData(int record) = 0;
    virtual void GetSubSetupControlData(int& phaseSteps, int& level10, int& xoIndex, int& lfeIndex, int& lfeGain,
                                        int& rollOffIndex, bool& redirect, bool& cancel, int& spare, bool& hasLfe,
                                        char* distance, char* cancelDistance, char* caption) = 0;
    virtual int GetSubCable(int input) = 0;
    virtual void GetSubwooferChannelData(int id, char* out) = 0;
};

// The reader of the engine bound in this process. Call it where engine calls may be made.
class KvtEngineReportReader final : public KvtReportReader {
public:
    void Mode(char* out) override;
    bool GetAllChannelNames(char* out, unsigned index) override;
    void SetCurrentID(int id) override;
    int GetCurrentID() override;
    bool SubwooferType() override;
    bool TwoWayType() override;
    bool ThreeWayType() override;
    int GetRunningID(char* label) override;
    int GetRunningIDOfSerial(unsigned serial) override;
    int ToInteger(char* text) override;
    void SetKVTOpenedFile(char* out) override;
    int GetMonCable() override;
    void ReadMonData(int record, int& level10, int& axisHalf, int& placement) override;
    void GetLoudspeakerString(char* name, char* model, char* serial, char* hardware, char* controller,
                              char* dsp) override;
    bool CheckDigital() override;
    void GetMonitorChannelData(int id, char* out) override;
    void GetSensitivityStr(char* text) override;
    void GetDistance(char* text) override;
    void DistanceUnit(bool write, int& inches) override;
    void GetDelay(char* text) override;
    void GetAxis(char* text) override;
    void GetCompensations(bool edit, int& word) override;
    void GetFilterStr(int band, char* hz, char* dB, char* q) override;
    bool getModelSupportsDBM(char* model) override;
    void getExtraGain(int& gain) override;
    bool CoAxial(int rid) override;
    void LoadSubSetupData(int record) override;
    void GetSubSetupControlData(int& phaseSteps, int& level10, int& xoIndex, int& lfeIndex, int& lfeGain,
                                int& rollOffIndex, bool& redirect, bool& cancel, int& spare, bool& hasLfe,
                                char* distance, char* cancelDistance, char* caption) override;
    int GetSubCable(int input) override;
    void GetSubwooferChannelData(int id, char* out) override;
};

// Every text buffer handed to a getter: above every text size the engine declares (its table
// texts take 255 bytes with the final zero).
constexpr int kReportTextSize = 256;

// The texts of the report's first lines that come from the translation ("Setup_String1",
// "Date & Time: ") and the date "yyyy-MM-dd HH:mm:ss ±hhmm", looked up by the caller.
struct KvtReportTexts {
    std::string setupString1;
    std::string dateAndTime;
    std::string dateTime;
};

// The loudspeaker table's row a one-loudspeaker report is of.
struct KvtReportSelection {
    bool online = false;
    std::string loud; // the row's "LOUD" text: "name, model, serial"
};

class KvtSetupReport {
public:
    enum class Variant {
        WholeSetup, // the load list's report of a stored setup
        OneLoudspeaker, // the setup window's report of the selected loudspeaker
    };

    KvtSetupReport(KvtReportReader& engine, Variant variant);

    // The whole setup's report: header with `path`, the cable definition, then every subwoofer,
    // two-way and three-way loudspeaker of running IDs 2 to 124, each after a separator line.
    std::string wholeSetup(const KvtReportTexts& texts, const std::string& path);
    // The report of the selected loudspeaker: header with the engine's open setup's path, then
    // its one section, or the header alone when the row names no loudspeaker the engine knows.
    // An online row's loudspeaker becomes the current one; an offline row's record is looked up
    // by its serial (the engine makes it the current one).
    std::string oneLoudspeaker(const KvtReportTexts& texts, const KvtReportSelection& selection);

    // The sections, of the engine's current loudspeaker, appended to `out`.
    void addTwoWayData(std::string& out);
    void addThreeWayData(std::string& out);
    void addSubWooferData(std::string& out);

private:
    void header(std::string& out, const KvtReportTexts& texts, const std::string& path) const;
    void monitorSection(std::string& out, bool threeWay);
    void notch(std::string& out, const char* title, int band);
    void shelf(std::string& out, const char* title, int band, bool wideGain);
    std::string distanceUnit();

    KvtReportReader& m_engine;
    Variant m_variant;
};

// "yyyy-MM-dd HH:mm:ss ±hhmm" of a local time given as its fields and its offset from UTC in
// seconds.
std::string KvtReportDate(int year, int month, int day, int hour, int minute, int second, int offsetSeconds);
