// settings_file PATH [Key=value ...]: writes to PATH the settings file a
// first run of Tevrin saves today, with the overrides applied in order.
#include "SettingsFile.h"

#include "ComError.h"

#include <QFile>

#include <cstdio>
#include <stdexcept>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH [Key=value ...]\n", argv[0]);
        return 2;
    }
    QStringList overrides;
    for (int i = 2; i < argc; ++i) overrides.append(QString::fromLocal8Bit(argv[i]));
    try {
        WriteSettingsFile(QFile::decodeName(argv[1]), overrides);
    } catch (const std::invalid_argument &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 2;
    } catch (const CComError &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.ErrorMessage().toLocal8Bit().constData());
        return 1;
    } catch (const CException &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.GetErrorMessage().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
