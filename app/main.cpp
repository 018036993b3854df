// Tevrin: the almanac of the moment for one place, on the desktop.
#include <QApplication>

#include "CTevrinApp.h"
#include "MessageBoxBinding.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    BindMessageBoxToQt();
    theApp.InitInstance();
    return 0;
}
