// The serial device of the simulator as the window's menu offers it: the machine's serial
// devices, the choice stored in the settings, and the text that tells why the device in
// use cannot be opened. Plain C++.
#pragma once
#include <string>
#include <vector>

#include "simulator/firmware/host_serial.h"

// The serial devices of the machine, in the order the menu lists them: the names of
// /dev/serial/by-id (which stay put when a cable is plugged into another port), then
// ttyUSB, ttyACM and ttyS devices, each group in number order. A ttyS device is left out
// when the kernel reports no UART behind it (type 0 in /sys/class/tty/ttySn/type). The
// roots are parameters for the tests.
std::vector<std::string> host_serial_device_list(const std::string& dev_root = "/dev",
                                                 const std::string& tty_class_root = "/sys/class/tty");

// Checks a device path typed by the user: "" when it can be stored, else why not.
std::string host_serial_path_refusal(const std::string& path);

// Reopens the link on `path` and stores it as the simulator's serial device in the
// settings file. False when the path is refused (nothing changes) or the settings file
// cannot be written (the link uses the device all the same until the program ends).
bool host_serial_choose(const std::string& path);

// What the window shows for a failure to open the device: the system's text, and for a
// missing access right the group that grants it and the driver installer that joins the
// user to it. "" when there is no failure.
std::string host_serial_problem_message(const host_serial_problem& problem);
