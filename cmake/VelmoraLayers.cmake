# Each layer of src/ is one library, and each library sees only its own headers and those of
# the layers it links. src/ itself is no include folder: every library gets an include folder
# of its own in the build, build/include/LIBRARY/FOLDER/, holding a link to each header of its
# folders. A header of a layer the library does not link is in none of the folders it
# searches, so an include that runs upward fails to compile.

# Gives `library` the headers of `folders` (paths under src/, e.g. "scan" or "platform/qt";
# only the headers directly in each folder).
function(velmora_layer_headers library)
  set(root ${CMAKE_BINARY_DIR}/include/${library})
  file(REMOVE_RECURSE ${root})
  foreach(folder IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.inc)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${library} PUBLIC ${root})
endfunction()
