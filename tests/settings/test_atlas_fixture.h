// Shared set-up of the location database tests: a temporary working folder
// holding Atlas/Locations.mdb written by the Jet 4 writer, and a recorder of
// message boxes.
#pragma once

#include "CAtlasUtil.h"
#include "Jet4Writer.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace atlastest {

using jet4::ColumnType;
using jet4::Row;
using jet4::Table;
using jet4::Value;

// A monostate value stands for NULL; the writer tests compare it with an empty, unquoted
// mdb-export cell.
inline const Value Null = std::monostate{};

// T and D choose the string and double alternatives, so a call like T("IN") cannot become a number
// by conversion.
inline Value T(const char *s) { return std::string(s); }
inline Value D(double d) { return d; }

// Cities with the usual column types: names and coordinates as text, the zone
// as a Double.
inline Table Cities(std::vector<Row> rows, ColumnType zoneType = ColumnType::Double, int zoneScale = 0) {
    // The third column field is the maximum text length (the writer refuses longer text). The
    // fourth is the scale, which counts only when zoneType is Decimal.
    return Table{"Cities",
                 {{"City", ColumnType::Text},
                  {"Country", ColumnType::Text, 10},
                  {"Latitude", ColumnType::Text, 10},
                  {"Longitude", ColumnType::Text, 10},
                  {"TimeZone", zoneType, 255, zoneScale}},
                 std::move(rows)};
}

// Countries maps a code, matched against Cities.Country, to the name shown in query results.
inline Table Countries(std::vector<Row> rows) {
    return Table{"Countries", {{"CountryCode", ColumnType::Text, 10}, {"CountryName", ColumnType::Text}},
                 std::move(rows)};
}

// Runs each test in a fresh temporary folder as the working directory.
class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::random_device rd;
        // The process id and a random number keep parallel or repeated runs from sharing a folder.
        m_dir = std::filesystem::temp_directory_path() /
                ("tevrin-atlas-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        // Tests name the database as Atlas/Locations.mdb under this folder, and the query runs
        // with it as working directory.
        std::filesystem::current_path(m_dir);
        m_oldHandler = SetMessageBoxHandler([this](const QString &text) { boxes << text; });
    }
    // The handler and working folder are restored before removal, since a folder cannot be removed
    // while it is the working directory. The error_code keeps a failed cleanup from throwing.
    void TearDown() override {
        SetMessageBoxHandler(m_oldHandler);
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::filesystem::path DbPath() const { return m_dir / "Atlas" / "Locations.mdb"; }

    void WriteDb(const std::vector<Table> &tables, const jet4::Options &options = {}, jet4::Layout *layout = nullptr) {
        // Each test starts in an empty folder, so the Atlas subfolder is created before the file
        // is written.
        std::filesystem::create_directories(m_dir / "Atlas");
        jet4::Write(DbPath(), tables, options, layout);
    }

    void WriteBytes(const std::vector<std::uint8_t> &bytes) {
        std::filesystem::create_directories(m_dir / "Atlas");
        // trunc replaces the file a previous loop case wrote.
        std::ofstream f(DbPath(), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Each call uses a new CAtlasUtil, so no state carries over between queries.
    QString Query(const QString &text) { return CAtlasUtil().QueryLocations(text); }

    QStringList boxes;
    std::filesystem::path m_dir;

private:
    std::filesystem::path m_previous;
    MessageBoxHandler m_oldHandler;
};

// Builds the exact text of the error box, for example Box("x") gives "Error in querying the
// location DB::x::".
inline QString Box(const QString &message) {
    return QStringLiteral("Error in querying the location DB::") + message + QStringLiteral("::");
}

}  // namespace atlastest
