/*
 * Brings the per-user support folder up to this release by copying from the system-wide one, and
 * tells the caller how it went. RefreshSupportFolder settles the two paths and hands them to a
 * Refresh, whose Run asks Needed and stops there if nothing is missing. Otherwise old leftovers
 * go, CopyAll copies the items, and the version marker is written last, only after every copy
 * succeeded. Problems are collected in the shared result.
 */
#include "SupportFolderRefresh.h"

#include "SafeFile.h"
#include "SupportFolder.h"

#include <algorithm>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The items of this release; the first group tells whether a refresh is needed.
constexpr std::array<const char*, 5> kReleaseItems = {"Microphones", "marovi", "Ringtest", "stereo", kRoomProfileFile};
constexpr std::array<const char*, 7> kOldMarkers = {"v1_2_0.txt", "v1_3_0.txt", "v1_3_1.txt", "v1_4_0.txt",
                                                    "v1_4_1.txt", "v1_4_2.txt", "v1_4_3.txt"};
// Extraction folders of the calculation components, rebuilt when a component next runs.
constexpr std::array<const char*, 3> kExtractionFolders = {"Ringtest_mcr", "marovi_mcr", "stereo_mcr"};
// Compared with the start of each name in the system folder. "stereo" takes in "stereo_mcr" but
// not "g_stereo.sh", which is why the scripts have a list of their own.
constexpr std::array<const char*, 4> kPrefixes = {"zerowoof1", "Ringtest", "stereo", "marovi"};
constexpr std::array<const char*, 6> kScripts = {"g_ringtest.sh",   "g_marovi.sh",   "g_stereo.sh",
                                                 "run_ringtest.sh", "run_marovi.sh", "run_stereo.sh"};

// One run over a pair of folders. It keeps a reference to the caller's result, which must outlive
// it.
class Refresh {
public:
    Refresh(fs::path user, fs::path system, SupportFolderRefreshResult& result)
        : m_user(std::move(user))
        , m_system(std::move(system))
        , m_result(result)
    {
    }

    // Only records the problem; whether the run goes on is up to the calling method. An empty `ec`
    // leaves out the reason.
    void Problem(const std::string& what, const fs::path& path, const std::error_code& ec)
    {
        std::string line = "KVT support folder: " + what + " " + path.string();
        if (ec)
            line += ": " + ec.message();
        std::fprintf(stderr, "%s\n", line.c_str());
        m_result.problems.push_back(line);
    }

    bool Exists(const fs::path& p)
    {
        // Links are not followed, so a link whose target is gone still counts as existing. A path
        // that cannot be examined counts as absent.
        std::error_code ec;
        return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
    }

    // The system-wide room profiles: "Profile.plist", or "profile.plist" when only it exists.
    fs::path ProfileSource()
    {
        fs::path upper = m_system / kRoomProfileFile;
        if (Exists(upper))
            return upper;
        fs::path lower = m_system / "profile.plist";
        // With neither spelling present the upper one is returned, and CopyItem skips it as a
        // missing source.
        return Exists(lower) ? lower : upper;
    }

    bool Needed()
    {
        if (!Exists(m_user / kVersionMarker))
            return true;
        // Even with the marker in place, an item that the system folder has and the user's lacks
        // calls for a refresh. Items the system folder lacks too are passed over, as copying could
        // not supply them. Contents are not compared.
        for (const char* item : kReleaseItems) {
            const fs::path source = std::strcmp(item, kRoomProfileFile) == 0 ? ProfileSource() : m_system / item;
            if (Exists(source) && !Exists(m_user / item))
                return true;
        }
        return false;
    }

    void Remove(const fs::path& p)
    {
        std::error_code ec;
        fs::remove_all(p, ec);
        if (ec)
            Problem("cannot remove", p, ec);
    }

    // Succeeds only when both the contents and the permissions have been carried over.
    bool CopyFile(const fs::path& from, const fs::path& to)
    {
        if (!KvtSafePutFileInPlace(from.string(), to.string())) {
            Problem("cannot copy " + from.string() + " to", to, std::error_code(errno, std::generic_category()));
            return false;
        }
        // The scripts keep their execute bits.
        std::error_code ec;
        fs::permissions(to, fs::status(from, ec).permissions(), ec);
        if (ec) {
            Problem("cannot set the permissions of", to, ec);
            return false;
        }
        return true;
    }

    // A folder is copied beside its old self and swapped in: the old one stays until the new one
    // is complete.
    bool CopyFolder(const fs::path& from, const fs::path& to)
    {
        // Both names lie in the target's own parent, so the swap is made of plain renames:
        // "stereo" is built as ".stereo.new" and its predecessor set aside as ".stereo.old".
        const fs::path staging = to.parent_path() / ("." + to.filename().string() + ".new");
        const fs::path old = to.parent_path() / ("." + to.filename().string() + ".old");
        std::error_code ec;
        // Leftovers of an interrupted run must go first: the copy would fail on files already
        // there, and a folder cannot be renamed onto one that is not empty.
        fs::remove_all(staging, ec);
        fs::remove_all(old, ec);
        fs::copy(from, staging, fs::copy_options::recursive, ec);
        if (ec) {
            Problem("cannot copy " + from.string() + " to", to, ec);
            fs::remove_all(staging, ec);
            return false;
        }
        const bool hadOld = Exists(to);
        if (hadOld) {
            fs::rename(to, old, ec);
            if (ec) {
                Problem("cannot replace", to, ec);
                fs::remove_all(staging, ec);
                return false;
            }
        }
        fs::rename(staging, to, ec);
        if (ec) {
            Problem("cannot put in place", to, ec);
            // The old folder is moved back, so a failed swap does not cost the user the previous
            // contents.
            std::error_code back;
            if (hadOld)
                fs::rename(old, to, back);
            fs::remove_all(staging, back);
            return false;
        }
        // The new folder is already in place here, so a failed removal is reported but the copy
        // still counts as done.
        if (hadOld)
            Remove(old);
        return true;
    }

    // A missing source is skipped; false when a copy with a source failed.
    bool CopyItem(const fs::path& from, const fs::path& to)
    {
        std::error_code ec;
        // Unlike Exists this follows links, so a linked source is treated as the file or folder it
        // points to.
        const fs::file_status st = fs::status(from, ec);
        if (st.type() == fs::file_type::not_found)
            return true;
        if (fs::is_directory(st))
            return CopyFolder(from, to);
        if (fs::is_regular_file(st))
            return CopyFile(from, to);
        Problem("not a file or folder, not copied:", from, ec);
        return false;
    }

    bool CopyAll()
    {
        bool ok = CopyItem(m_system / "Microphones", m_user / "Microphones");
        std::error_code ec;
        std::vector<fs::path> matching;
        if (fs::is_directory(m_system, ec)) {
            for (const char* prefix : kPrefixes) {
                // Names are gathered first and sorted afterwards, because a directory is listed in
                // no particular order.
                matching.clear();
                fs::directory_iterator it(m_system, ec), end;
                for (; !ec && it != end; it.increment(ec)) {
                    const std::string name = it->path().filename().string();
                    if (name.rfind(prefix, 0) == 0)
                        matching.push_back(it->path());
                }
                if (ec) {
                    Problem("cannot read the folder", m_system, ec);
                    ok = false;
                }
                std::sort(matching.begin(), matching.end());
                // The copy stands to the left of `&& ok` so that it runs even after an earlier
                // failure; the other way round, the first failure would skip all later items.
                for (const fs::path& item : matching)
                    ok = CopyItem(item, m_user / item.filename()) && ok;
            }
        } else {
            Problem("no system-wide support folder", m_system, ec);
            // Counts as a failure, so the version marker is not written. The copies below then
            // find no source and are skipped quietly.
            ok = false;
        }
        ok = CopyItem(ProfileSource(), m_user / kRoomProfileFile) && ok;
        for (const char* script : kScripts)
            ok = CopyItem(m_system / script, m_user / script) && ok;
        return ok;
    }

    void Run()
    {
        std::error_code ec;
        // Looked up before the early return, so `wizardDone` is filled in even when no refresh is
        // needed. A link does not count as the regular file wanted here.
        const fs::file_status wizard = fs::symlink_status(m_user / kWizardDoneFile, ec);
        if (fs::is_regular_file(wizard))
            m_result.wizardDone = true;
        else if (wizard.type() != fs::file_type::not_found && wizard.type() != fs::file_type::none)
            Problem("not a regular file, taken as no setup wizard completed:", m_user / kWizardDoneFile, {});

        const bool needed = Needed();
        if (needed)
            for (const char* folder : kExtractionFolders)
                if (Exists(m_user / folder))
                    Remove(m_user / folder);
        if (!needed) {
            m_result.complete = true;
            return;
        }
        // Set before the work starts: a run that fails later leaves `refreshed` true and
        // `complete` false.
        m_result.refreshed = true;
        fs::create_directories(m_user, ec);
        if (ec || !fs::is_directory(m_user)) {
            Problem("cannot create", m_user, ec);
            return;
        }
        for (const char* marker : kOldMarkers)
            if (Exists(m_user / marker))
                Remove(m_user / marker);
        if (!CopyAll()) {
            Problem("not marked as this release's (tried again at the next start):", m_user / kVersionMarker, {});
            return;
        }
        const std::string marker = (m_user / kVersionMarker).string();
        // The marker is an empty file, since Needed tests only whether it exists.
        if (!KvtSafeWriteFile(marker, "", 0)) {
            Problem("cannot write", marker, std::error_code(errno, std::generic_category()));
            return;
        }
        m_result.complete = true;
    }

private:
    fs::path m_user;
    fs::path m_system;
    SupportFolderRefreshResult& m_result;
};

} // namespace

// Found relative to the running program: for a program in "/usr/bin" the ".." is folded away as
// text and the result lies under "/usr/share". Empty when the link cannot be read.
fs::path InstallationShareFolder()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        return {};
    return (self.parent_path() / ".." / "share" / "vartelo" / "kvt").lexically_normal();
}

// An empty argument selects the default folder. Without a user folder nothing is touched, and the
// result carries one problem with `complete` not set here.
SupportFolderRefreshResult RefreshSupportFolder(const fs::path& userFolder, const fs::path& systemFolder)
{
    SupportFolderRefreshResult result;
    fs::path user = userFolder.empty() ? fs::path(CalibrationSupportFolder()) : userFolder;
    fs::path system = systemFolder.empty() ? InstallationShareFolder() / "VAZo" : systemFolder;
    if (user.empty()) {
        const std::string line = "KVT support folder: no home folder, so no per-user support folder";
        std::fprintf(stderr, "%s\n", line.c_str());
        result.problems.push_back(line);
        return result;
    }
    // Joined as folders: "a/b/" / "x" is "a/b/x".
    if (!user.has_filename())
        user = user.parent_path();
    if (!system.has_filename())
        system = system.parent_path();
    result.folder = user;
    // Run fills `result` through the reference; `folder` is set beforehand, so it is known even if
    // the run fails.
    Refresh(user, system, result).Run();
    return result;
}
