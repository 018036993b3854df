// The dialog ids of the program's controls, one place for each. The ids are
// the dialog templates' own: the windows set them as object names, and tests
// and the desktop probe find a control by them. The three dialogs number
// their controls independently, so each has its own namespace. Where the main
// window's fields stand and what they show is the field table's
// (DisplayFields.h).
#pragma once

namespace mainwindow {

enum ControlId : int {
    IDC_STANDARD_TIME_LABEL = 1002,
    IDC_SUN_LABEL = 1003,
    IDC_STANDARD_TIME = 1004,
    IDC_JULIAN_TIME_LABEL = 1005,
    IDC_JULIAN_TIME = 1006,
    IDC_SIDEREAL_TIME_LABEL = 1007,
    IDC_SIDEREAL_TIME = 1008,
    IDC_SUNRISE_LABEL = 1009,
    IDC_SUNRISE = 1010,
    IDC_SUNSET_LABEL = 1011,
    IDC_SUNSET = 1012,
    IDC_GHATIS_SUNRISE_LABEL = 1013,
    IDC_GHATIS_SUNRISE = 1014,
    IDC_GHATIS_SUNSET_LABEL = 1015,
    IDC_GHATIS_SUNSET = 1016,
    IDC_ASCENDANT_LABEL = 1017,
    IDC_ASCENDANT = 1018,
    IDC_RAHU_KALAM_LABEL = 1019,
    IDC_RAHU_KALAM = 1020,
    IDC_YAMA_KALAM_LABEL = 1021,
    IDC_YAMA_KALAM = 1022,
    IDC_GULIKA_KALAM_LABEL = 1023,
    IDC_GULIKA_KALAM = 1024,
    IDC_DATE_LINE = 1025,
    IDC_WEEKDAY_LABEL = 1026,
    IDC_WEEKDAY = 1027,
    IDC_VAARAM_LABEL = 1028,
    IDC_VAARAM = 1029,
    IDC_TITHI_LABEL = 1030,
    IDC_TITHI = 1031,
    IDC_NAKSHATRA_LABEL = 1032,
    IDC_NAKSHATRA = 1033,
    IDC_YOGA_LABEL = 1034,
    IDC_YOGA = 1035,
    IDC_KARANA_LABEL = 1036,
    IDC_KARANA = 1037,
    IDC_MUHURTA_LABEL = 1038,
    IDC_MUHURTA = 1039,
    IDC_HORA_LABEL = 1040,
    IDC_HORA = 1041,
    IDC_KAALA_LABEL = 1042,
    IDC_KAALA = 1043,
    IDC_NITYA_DEVI_LABEL = 1044,
    IDC_NITYA_DEVI = 1045,
    IDC_CHANDRA_KALA_LABEL = 1046,
    IDC_CHANDRA_KALA = 1047,
    IDC_MANTRA_LINE = 1048,
    IDC_VAARADHIPATHI_LABEL = 1049,
    IDC_VAARADHIPATHI = 1050,
    IDC_TITHI_TATVA_LABEL = 1051,
    IDC_TITHI_TATVA = 1052,
    IDC_NAKSHATRA_ADHIPATHI_LABEL = 1053,
    IDC_NAKSHATRA_ADHIPATHI = 1054,
    IDC_SUN = 1055,
    IDC_PLANET_GROUP = 1056,
    IDC_MOON_LABEL = 1057,
    IDC_MOON = 1058,
    IDC_MARS_LABEL = 1059,
    IDC_MARS = 1060,
    IDC_MERCURY_LABEL = 1061,
    IDC_MERCURY = 1062,
    IDC_JUPITER_LABEL = 1063,
    IDC_JUPITER = 1064,
    IDC_VENUS_LABEL = 1065,
    IDC_VENUS = 1066,
    IDC_SATURN_LABEL = 1067,
    IDC_SATURN = 1068,
    IDC_RAHU_LABEL = 1069,
    IDC_RAHU = 1070,
    IDC_KETU_LABEL = 1071,
    IDC_KETU = 1072,
    IDC_LOCAL_TIME_LABEL = 1073,
    IDC_LOCAL_TIME = 1074,
    IDC_SAMVATSARA_LABEL = 1075,
    IDC_SAMVATSARA = 1076,
    IDC_SOLAR_MONTH_LABEL = 1077,
    IDC_SOLAR_MONTH = 1078,
    IDC_LUNAR_MONTH_LABEL = 1079,
    IDC_LUNAR_MONTH = 1080,
    IDC_AYANAMSHA_LABEL = 1081,
    IDC_AYANAMSHA = 1082,
};

}  // namespace mainwindow

// The location dialog.
namespace settingsdlg {

enum ControlId : int {
    IDC_SEARCH = 1001,
    IDC_LONG_DEG = 1025,
    IDC_LONG_MIN = 1026,
    IDC_LAT_DEG = 1027,
    IDC_LAT_MIN = 1028,
    IDC_ZONE_HOURS = 1029,
    IDC_ZONE_MINUTES = 1030,
    IDC_LONG_DIR = 1059,
    IDC_LAT_DIR = 1060,
    IDC_ZONE_DIR = 1061,
    IDC_DST = 1062,
    IDC_AYANAMSHA = 1063,
    IDC_REFRESH = 1064,
    IDC_CITY = 1072,
};

}  // namespace settingsdlg

// The date and time dialog.
namespace datetimedlg {

enum ControlId : int {
    IDC_CALENDAR = 1067,
    IDC_TIME = 1068,
    IDC_SYSTEM_CLOCK = 1069,
    IDC_USER_CLOCK = 1071,
    IDC_USE_LMT = 1073,
};

}  // namespace datetimedlg
