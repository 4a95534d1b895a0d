// What the build puts beside bin/KVT for the shell: the texts of every key the shell shows, the
// manual with one PDF page per manual page, and the desktop entry naming the program and its icon.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Falls back to the current folder, so the tests can also be run by hand from inside the build
// folder.
QString Build() { return QString::fromLocal8Bit(std::getenv("KVT_BUILD_DIR") ? std::getenv("KVT_BUILD_DIR") : "."); }

TEST(ShellResources, EveryKeyTheShellShowsHasAnEnglishText)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(Build() + "/share/vartelo/kvt/translations/kvt_en.qm"));
    for (const char* key : {"Confirm_String",
                            "No_Network_Connected",
                            "OK_String",
                            "Cancel_String",
                            "KVT_Connected",
                            "FileNotFound",
                            "HelpNotFound",
                            "Information_String",
                            "NoPDFViewer",
                            "KVT",
                            "NoHelp",
                            "Wizard_Quit_Conformation",
                            "Error_String",
                            "Engine_Not_Loaded",
                            "Engine_Entry_Points_Missing",
                            "Revision_String",
                            "Launch_Starting",
                            "Launch_Progress",
                            "Online_Title",
                            "Online_Heading",
                            "Online_Mains",
                            "Online_Subs",
                            "Online_Waiting",
                            "Next_String",
                            "Help_String",
                            "Quit_String",
                            "FirstLaunch_Title",
                            "FirstLaunch_Heading",
                            "FirstLaunch_Text",
                            "FirstLaunch_Wizard",
                            "LoadList_Title",
                            "LoadList_Heading",
                            "LoadList_Table",
                            "LoadList_Load",
                            "LoadList_Display",
                            "LoadList_New"}) {
        // The translator is asked directly because it returns an empty string for a key it lacks.
        // qtTrId would return the key itself, and a missing text would go unnoticed.
        const QString text = translator.translate(nullptr, key);
        EXPECT_FALSE(text.isEmpty()) << key;
    }
}

TEST(ShellResources, ManualHasAPdfPagePerManualPage)
{
    QFile manual(Build() + "/share/vartelo/kvt/Help/Manual.pdf");
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QByteArray pdf = manual.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The manual runs to the highest page written (page-NNN.html in the sources).
    const char* source = std::getenv("KVT_SOURCE_DIR");
    // Unlike the build folder this has no fallback: without the source folder the expected page
    // count cannot be worked out.
    ASSERT_NE(source, nullptr);
    int last = 0;
    // Stricter than the file pattern below, which would also let through a name such as
    // page-old.html. From page-035.html it takes 35.
    const QRegularExpression name("^page-(\\d+)\\.html$");
    for (const QString& file :
         QDir(QString::fromLocal8Bit(source) + "/app/resources/manual").entryList({"page-*.html"}))
        if (const auto m = name.match(file); m.hasMatch())
            last = std::max(last, m.captured(1).toInt());
    // Also keeps the test from passing on nothing: with no page files found, last would stay 0.
    ASSERT_GE(last, 60); // pages 35 and 60 at least
    // The character after "Page" must not be an "s", so the page tree's /Pages nodes are not
    // counted. The search sees only page objects stored as plain text, not those inside compressed
    // object streams. Latin-1 turns each byte into one character, so binary parts do no harm.
    const auto pages = QRegularExpression("/Type\\s*/Page[^s]").globalMatch(QString::fromLatin1(pdf));
    int count = 0;
    for (auto it = pages; it.hasNext(); it.next())
        ++count;
    // The highest number is what counts, not the number of source files: with pages 1, 35 and 60
    // written, the PDF must still have 60 pages, so that a viewer told to open page 60 lands on
    // the right one.
    EXPECT_EQ(count, last);
}

TEST(ShellResources, DesktopEntryNamesTheProgramAndItsIcon)
{
    // A desktop entry has the group and key layout of an INI file, so QSettings can read it.
    QSettings entry(Build() + "/share/applications/kvt.desktop", QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_EQ(entry.value("Name").toString(), "KVT");
    const QString exec = entry.value("TryExec").toString();
    EXPECT_TRUE(QFile::exists(exec)) << exec.toStdString();
    // Only the beginning is compared, because Exec may go on with arguments after the program.
    EXPECT_TRUE(entry.value("Exec").toString().startsWith(exec));
    EXPECT_TRUE(QFile::exists(entry.value("Icon").toString())) << entry.value("Icon").toString().toStdString();
}

} // namespace
