// quorvin: the unpacker's window.

#include "desktop/TApplication.h"
#include "window/TFrmMain.h"

int main(int argc, char** argv) {
    quorvin::TApplication App(argc, argv);
    App.SetTitle("Quorvin");
    App.CreateForm<quorvin::TFrmMain>();
    App.Run();
    return 0;
}
