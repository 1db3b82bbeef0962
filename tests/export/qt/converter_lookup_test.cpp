/*
 * Checks how the converter is found. FindConverter takes a list of folders and returns the path of
 * the first converter found in them; failing that, one on PATH; failing that, an empty string.
 * ConverterFolders turns a program folder such as prefix/bin into a list covering that folder and
 * then prefix/libexec/selvano. Each test builds its folders inside a temporary directory and
 * replaces PATH with SearchPath.
 */
#include "export/qt/converter_lookup.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace selvano {
namespace {

// Puts folders in front of the program search path for the lifetime of the object.
class SearchPath {
  public:
    // PATH is replaced whole, so only the given folders are searched and a converter installed on
    // the machine cannot interfere.
    explicit SearchPath(const QString& folders) : saved_(qgetenv("PATH")) {
        qputenv("PATH", folders.toLocal8Bit());
    }
    // Puts the saved PATH back so later tests see the original search path.
    ~SearchPath() { qputenv("PATH", saved_); }

  private:
    QByteArray saved_;
};

class ConverterLookup : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root_.path()).mkpath("program"));
        ASSERT_TRUE(QDir(root_.path()).mkpath("on path"));
        ASSERT_TRUE(QDir(root_.path()).mkpath("empty"));
        ASSERT_TRUE(QDir(root_.path()).mkpath("prefix/bin"));
        ASSERT_TRUE(QDir(root_.path()).mkpath("prefix/libexec/selvano"));
    }

    QString Folder(const char* name) const { return root_.filePath(name); }

    QString PlaceConverter(const char* folder) const {
        const QString path = QDir(Folder(folder)).filePath("nconvert");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A bare script line is enough, because finding the file needs only its name and execute
        // permission; no test runs it.
        file.write("#!/bin/sh\n");
        file.close();
        // Marks the file executable for its owner, which a program search requires.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir root_;
};

TEST_F(ConverterLookup, ProgramFolderComesBeforeTheSearchPath) {
    const QString besideProgram = PlaceConverter("program");
    PlaceConverter("on path");
    SearchPath path(Folder("on path"));
    EXPECT_EQ(FindConverter({Folder("program")}), besideProgram);
}

TEST_F(ConverterLookup, SearchPathIsUsedWhenTheProgramFolderHasNone) {
    const QString onPath = PlaceConverter("on path");
    SearchPath path(Folder("on path"));
    EXPECT_EQ(FindConverter({Folder("empty")}), onPath);
}

TEST_F(ConverterLookup, NoConverterAnywhereGivesNothing) {
    // With PATH pointing at an empty folder too, nothing anywhere can be found.
    SearchPath path(Folder("empty"));
    EXPECT_TRUE(FindConverter({Folder("empty")}).isEmpty());
}

TEST_F(ConverterLookup, InstalledCopyFindsItsPrivateConverter) {
    const QString installed = PlaceConverter("prefix/libexec/selvano");
    PlaceConverter("on path");
    SearchPath path(Folder("on path"));
    EXPECT_EQ(FindConverter(ConverterFolders(Folder("prefix/bin"))), installed);
}

TEST_F(ConverterLookup, ConverterBesideTheProgramComesBeforeThePrivateFolder) {
    const QString besideProgram = PlaceConverter("prefix/bin");
    PlaceConverter("prefix/libexec/selvano");
    // No PATH change is needed: both candidates come from ConverterFolders, and the folder beside
    // the program wins.
    EXPECT_EQ(FindConverter(ConverterFolders(Folder("prefix/bin"))), besideProgram);
}

}  // namespace
}  // namespace selvano
