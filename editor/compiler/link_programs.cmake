# Writes the stand-in link programs of the program folder: for every link-program name of
# the device list, "<name>_1.bin" and "<name>_2.bin" in Driver and in DriverF. Panel link
# programs run on the panel's processor and cannot be built here; the simulator brings its
# own driver modules, so a stand-in only has to be there for the compile to copy.
#   cmake -DDEVICES=<devices.txt> -DOUT=<program folder> -P link_programs.cmake
file(STRINGS ${DEVICES} lines ENCODING UTF-8 REGEX "^[0-9]+\t")
set(names)
foreach(line IN LISTS lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 4 name)
  list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
foreach(folder Driver DriverF)
  file(MAKE_DIRECTORY ${OUT}/${folder})
  foreach(name IN LISTS names)
    foreach(link 1 2)
      file(WRITE ${OUT}/${folder}/${name}_${link}.bin
           "Kestrun link program stand-in\nfolder ${folder}\ndriver ${name}\nlink ${link}\n")
    endforeach()
  endforeach()
endforeach()
