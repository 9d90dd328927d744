// What the program remembers between sessions, and that a settings file that
// is missing, damaged, of the wrong kinds of values or impossible to write
// only means that nothing is remembered.

#include "ProgramMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvane;

// Writes settings through ProgramMemory into an ini file in a temporary folder and checks what a
// second ProgramMemory on the same path hands back, so the values have to come from the file. Qt
// Test calls init before each test function and each data row, which gives every run an empty
// folder without a settings file. The tests of bad content put raw bytes in the file before the
// object is made; their _data functions supply those bytes, and for choices the expected reading
// too.
class tst_ProgramMemory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void remembersTheNewestFirstAcrossSessions();
    void keepsEightOfEach();
    void remembersWindowPlaces();
    void forgetClearsEverything();
    void remembersChoices_data();
    void remembersChoices();
    void aMissingFileRemembersNothingYet();
    void damagedFilesAreReadAsEmpty_data();
    void damagedFilesAreReadAsEmpty();
    void aFileThatCannotBeWrittenChangesNothingOfTheProgram();
    void aReadOnlyFileIsStillRead();

private:
    QString settingsPath() const { return dir_->filePath("Tolvane.ini"); }
    QString file(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

// The new folder is created before the assignment destroys the old QTemporaryDir, which by default
// deletes its folder with everything in it.
void tst_ProgramMemory::init() { dir_ = std::make_unique<QTemporaryDir>(); }

void tst_ProgramMemory::remembersTheNewestFirstAcrossSessions()
{
    QDir(dir_->path()).mkdir("nets");
    {
        // The inner scope destroys this object before the next one opens the file, as the end of a
        // session would.
        ProgramMemory memory(settingsPath());
        memory.rememberPatternFile(file("a.net"));
        memory.rememberPatternFile(file("nets/b.net"));
        memory.rememberPatternFile(file("a.net"));   // again: to the top, once
        memory.rememberNetwork(file("x.tolnet"));
    }
    ProgramMemory later(settingsPath());
    // The list goes a, then b a, then a b: a repeated file moves up instead of being listed twice.
    // Neither file was ever created, so recent files are listed without asking whether they exist.
    QCOMPARE(later.recentPatternFiles(), (QStringList{file("a.net"), file("nets/b.net")}));
    QCOMPARE(later.recentNetworks(), QStringList{file("x.tolnet")});
    // The last file remembered was a.net, so its folder is given and not nets, although nets/b.net
    // is still in the list.
    QCOMPARE(later.lastPatternFolder(), std::optional<QString>(dir_->path()));
}

void tst_ProgramMemory::keepsEightOfEach()
{
    ProgramMemory memory(settingsPath());
    // Ten names go in and eight stay: n1 and n2, the oldest, drop out, which leaves n10 down to
    // n3.
    for (int n = 1; n <= 10; ++n) memory.rememberNetwork(file(QString("n%1.tolnet").arg(n)));
    const QStringList recent = memory.recentNetworks();
    QCOMPARE(recent.size(), 8);
    QCOMPARE(recent.first(), file("n10.tolnet"));
    QCOMPARE(recent.last(), file("n3.tolnet"));
}

void tst_ProgramMemory::remembersWindowPlaces()
{
    ProgramMemory memory(settingsPath());
    QVERIFY(!memory.geometry("LoadFile"));
    // Two control bytes and the five letters of "place" make 7. The escape \x02 ends before the p
    // because p is no hexadecimal digit.
    memory.rememberGeometry("LoadFile", QByteArray("\x01\x02place", 7));
    // The first object is still alive here, so a remembered place must be visible to others
    // without waiting for its destructor.
    QCOMPARE(ProgramMemory(settingsPath()).geometry("LoadFile"),
             std::optional<QByteArray>(QByteArray("\x01\x02place", 7)));
    QVERIFY(!memory.geometry("Multilayer"));
}

void tst_ProgramMemory::forgetClearsEverything()
{
    ProgramMemory memory(settingsPath());
    memory.rememberPatternFile(file("a.net"));
    memory.rememberNetwork(file("x.tolnet"));
    memory.rememberGeometry("LoadFile", "place");
    memory.forget();
    ProgramMemory later(settingsPath());
    QVERIFY(later.recentPatternFiles().isEmpty());
    QVERIFY(later.recentNetworks().isEmpty());
    QVERIFY(!later.lastPatternFolder());
    QVERIFY(!later.geometry("LoadFile"));
}

void tst_ProgramMemory::remembersChoices_data()
{
    // Names and types of the columns must match the QFETCH lines of the test exactly, or Qt Test
    // stops with a fatal error.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::optional<bool>>("read");
    QTest::newRow("never made") << QByteArray("[files]\n") << std::optional<bool>();
    // The doubled backslash writes a single one to the file; in Qt's ini form it stands for the
    // slash in the key "panel/shown".
    QTest::newRow("true") << QByteArray("[choices]\npanel\\shown=true\n") << std::optional<bool>(true);
    QTest::newRow("false") << QByteArray("[choices]\npanel\\shown=false\n") << std::optional<bool>(false);
    QTest::newRow("not a flag") << QByteArray("[choices]\npanel\\shown=maybe\n") << std::optional<bool>();
    // Just the words true and false count as flags, so 1 gives no choice, although Qt's own
    // conversion would turn it into true.
    QTest::newRow("a number") << QByteArray("[choices]\npanel\\shown=1\n") << std::optional<bool>();
    QTest::newRow("a list") << QByteArray("[choices]\npanel\\shown=true, false\n") << std::optional<bool>();
}

// A flag written is read back in the next session; anything else is no choice.
void tst_ProgramMemory::remembersChoices()
{
    QFETCH(QByteArray, content);
    QFETCH(std::optional<bool>, read);
    QFile settings(settingsPath());
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(content);
    settings.close();
    {
        ProgramMemory memory(settingsPath());
        QCOMPARE(memory.choice("panel/shown"), read);
        // Written on top of each row's content, so an unreadable choice in the file must not keep
        // another from being saved. An optional holding false also differs from an empty one,
        // which the check below relies on.
        memory.rememberChoice("panel/other", false);
    }
    ProgramMemory later(settingsPath());
    QCOMPARE(later.choice("panel/other"), std::optional<bool>(false));
    later.rememberChoice("panel/other", true);
    QCOMPARE(ProgramMemory(settingsPath()).choice("panel/other"), std::optional<bool>(true));
    later.forget();
    QCOMPARE(ProgramMemory(settingsPath()).choice("panel/other"), std::optional<bool>());
}

void tst_ProgramMemory::aMissingFileRemembersNothingYet()
{
    ProgramMemory memory(settingsPath());
    QVERIFY(memory.recentPatternFiles().isEmpty());
    QVERIFY(!memory.lastPatternFolder());
    memory.rememberPatternFile(file("a.net"));
    // The object has not been destroyed yet, so remembering alone must have made the file.
    QVERIFY(QFile::exists(settingsPath()));
}

void tst_ProgramMemory::damagedFilesAreReadAsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    // The length is given because the bytes contain NULs, at which a plain string would end. The
    // literal is split after \x7f since E is a hexadecimal digit and would join the escape.
    QTest::newRow("binary junk") << QByteArray("\x7f"
                                               "ELF\x00\xff\xfe[[[=\n\x00",
                                               13);
    // Each value has to fail by itself: LoadFile=42 is plain text and not saved window bytes, so
    // geometry must give nothing instead of the characters 42.
    QTest::newRow("values of the wrong kinds")
        << QByteArray("[files]\nlastPatternFolder=/no/such/"
                      "folder\nrecentPatternFiles=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
                      "recentNetworks=\n[windows]\nLoadFile=42\n");
    // Unlike the files in the recent lists, the last folder is checked on reading and dropped when
    // it does not exist.
    QTest::newRow("a folder that has gone") << QByteArray("[files]\nlastPatternFolder=/no/such/folder\n");
}

void tst_ProgramMemory::damagedFilesAreReadAsEmpty()
{
    QFETCH(QByteArray, content);
    QFile settings(settingsPath());
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(content);
    settings.close();
    ProgramMemory memory(settingsPath());
    QVERIFY(!memory.lastPatternFolder());
    QVERIFY(memory.recentPatternFiles().isEmpty());
    QVERIFY(memory.recentNetworks().isEmpty());
    QVERIFY(!memory.geometry("LoadFile"));
    memory.rememberNetwork(file("x.tolnet"));   // goes on without a fault
    QCOMPARE(memory.recentNetworks(), QStringList{file("x.tolnet")});
}

// The settings file would lie inside a plain file: it can be neither read nor
// made. The session still remembers in memory; nothing fails.
void tst_ProgramMemory::aFileThatCannotBeWrittenChangesNothingOfTheProgram()
{
    QFile blocker(file("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = file("blocker/Tolvane.ini");
    ProgramMemory memory(impossible);
    memory.rememberPatternFile(file("a.net"));
    memory.rememberGeometry("LoadFile", "place");
    QCOMPARE(memory.recentPatternFiles(), QStringList{file("a.net")});
    QVERIFY(!QFile::exists(impossible));
}

void tst_ProgramMemory::aReadOnlyFileIsStillRead()
{
    {
        ProgramMemory memory(settingsPath());
        memory.rememberNetwork(file("x.tolnet"));
    }
    QFile::setPermissions(settingsPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    ProgramMemory memory(settingsPath());
    QCOMPARE(memory.recentNetworks(), QStringList{file("x.tolnet")});
    memory.rememberNetwork(file("y.tolnet"));
    // Asked of the same object, so the answer holds whether or not the write reached the file.
    QCOMPARE(memory.recentNetworks().first(), file("y.tolnet"));
}

// A class with Q_OBJECT in a .cpp file needs its moc output included below, or its meta-object is
// missing when linking.
QTEST_MAIN(tst_ProgramMemory)
#include "tst_programmemory.moc"
