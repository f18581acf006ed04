# Runs formconv on good input, on bad input of both forms, on input and
# output it cannot use and with a wrong command line, and checks each exit
# status and message, and that a failure leaves the old output as it was.
#   cmake -DFORMCONV=path -DWORK_DIR=dir [-DSANITIZED=ON] -P FormconvExitStatus.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# RUNNER, when set, is a command that formconv runs under.
function(expect_run expected_status expected_message)
  execute_process(COMMAND ${RUNNER} ${FORMCONV} ${ARGN}
    RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT status STREQUAL "${expected_status}")
    message(FATAL_ERROR "formconv ${ARGN}: exit status ${status}, expected ${expected_status}; stderr: ${err}")
  endif()
  if(NOT expected_message STREQUAL "" AND NOT err MATCHES "${expected_message}")
    message(FATAL_ERROR "formconv ${ARGN}: stderr '${err}' lacks '${expected_message}'")
  endif()
endfunction()

# Like expect_run, for a shell command line (to set a resource limit first).
function(expect_shell expected_status expected_message script)
  execute_process(COMMAND sh -c "${script}"
    RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT status STREQUAL "${expected_status}")
    message(FATAL_ERROR "${script}: exit status ${status}, expected ${expected_status}; stderr: ${err}")
  endif()
  if(NOT expected_message STREQUAL "" AND NOT err MATCHES "${expected_message}")
    message(FATAL_ERROR "${script}: stderr '${err}' lacks '${expected_message}'")
  endif()
endfunction()

# The file at `path` holds exactly `expected`.
function(expect_content path expected)
  file(READ ${path} content)
  if(NOT content STREQUAL expected)
    message(FATAL_ERROR "${path} holds '${content}', expected '${expected}'")
  endif()
endfunction()

# The folder holds exactly the files named (no temporary file left behind).
function(expect_files dir)
  file(GLOB found RELATIVE ${dir} "${dir}/*")
  list(SORT found)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${dir} holds '${found}', expected '${expected}'")
  endif()
endfunction()

# Good text, to binary and back to the same text.
file(WRITE ${WORK_DIR}/good.txt "object Form1: TForm1\n  Left = 193\n  Caption = 'Form1'\nend\n")
expect_run(0 "" ${WORK_DIR}/good.txt ${WORK_DIR}/good.bin)
expect_run(0 "" ${WORK_DIR}/good.bin ${WORK_DIR}/back.txt)
file(READ ${WORK_DIR}/good.txt original)
file(READ ${WORK_DIR}/back.txt back)
if(NOT original STREQUAL back)
  message(FATAL_ERROR "text -> binary -> text changed the form:\n${back}")
endif()
file(READ ${WORK_DIR}/good.bin head LIMIT 4)
if(NOT head STREQUAL "TPF0")
  message(FATAL_ERROR "the binary output does not start with the signature: ${head}")
endif()

# Bad text: the message names the line.
file(WRITE ${WORK_DIR}/bad.txt "object Form1: TForm1\n  Left = 193\n  Caption = 'Form1\nend\n")
expect_run(1 "line 3" ${WORK_DIR}/bad.txt ${WORK_DIR}/bad.out)

# Bad binary: after the signature, a class name whose length byte ('A',
# 65) runs past the end of the file. The message names the offset.
file(WRITE ${WORK_DIR}/bad.bin "TPF0ABC")
expect_run(1 "offset 4" ${WORK_DIR}/bad.bin ${WORK_DIR}/bad.out)

# A missing input is an error of its own; a wrong command line is misuse.
expect_run(1 "cannot read" ${WORK_DIR}/missing.txt ${WORK_DIR}/missing.out)
expect_run(2 "usage" ${WORK_DIR}/good.txt)
expect_run(2 "usage")

# Input that cannot be read: a folder, and one without end, each refused
# with its reason.
expect_run(1 "cannot read .*: Is a directory" ${WORK_DIR} ${WORK_DIR}/dir.out)
if(EXISTS /dev/zero)
  expect_run(1 "cannot read /dev/zero: larger than the limit of 64 MiB" /dev/zero ${WORK_DIR}/zero.out)
endif()

# The input limit to the byte: a form padded with blanks to 64 MiB is read,
# one byte more is refused.
set(head "object Form1: TForm1\n")
set(tail "end\n")
string(LENGTH "${head}${tail}" frame)
math(EXPR pad "64 * 1024 * 1024 - ${frame}")
string(REPEAT " " ${pad} blanks)
file(WRITE ${WORK_DIR}/limit.txt "${head}${blanks}${tail}")
set(blanks "")
expect_run(0 "" ${WORK_DIR}/limit.txt ${WORK_DIR}/limit.bin)
file(APPEND ${WORK_DIR}/limit.txt " ")
expect_run(1 "larger than the limit of 64 MiB" ${WORK_DIR}/limit.txt ${WORK_DIR}/limit.bin)
file(REMOVE ${WORK_DIR}/limit.txt)

# The output bound, 16 times the input, near the limit on both sides: 4
# lists deep, every value of one byte becomes a line of 16 bytes and the
# text (with the lines around the values) stays under 16 times the stream;
# 5 lists deep, the text would pass it and is refused, leaving the old
# output and no temporary file.
string(REPEAT "False " 10000 values)
file(MAKE_DIRECTORY ${WORK_DIR}/bound)
foreach(depth 4 5 250)
  string(REPEAT "(" ${depth} open)
  string(REPEAT ")" ${depth} close)
  file(WRITE ${WORK_DIR}/bound/deep${depth}.txt "object A: T\n  P = ${open}${values}${close}\nend\n")
  expect_run(0 "" ${WORK_DIR}/bound/deep${depth}.txt ${WORK_DIR}/bound/deep${depth}.bin)
  file(REMOVE ${WORK_DIR}/bound/deep${depth}.txt)
endforeach()
expect_run(0 "" ${WORK_DIR}/bound/deep4.bin ${WORK_DIR}/bound/deep4.txt)
file(SIZE ${WORK_DIR}/bound/deep4.bin in_size)
file(SIZE ${WORK_DIR}/bound/deep4.txt out_size)
math(EXPR bound "16 * ${in_size}")
math(EXPR near "15 * ${in_size}")
if(out_size GREATER bound OR NOT out_size GREATER near)
  message(FATAL_ERROR "text of ${out_size} bytes from ${in_size}, expected between 15 and 16 times")
endif()
foreach(depth 5 250)
  file(WRITE ${WORK_DIR}/bound/deep${depth}.txt "old")
  expect_run(1 "Text longer than the limit of [0-9]+ bytes at offset"
    ${WORK_DIR}/bound/deep${depth}.bin ${WORK_DIR}/bound/deep${depth}.txt)
  expect_content(${WORK_DIR}/bound/deep${depth}.txt "old")
endforeach()
expect_files(${WORK_DIR}/bound deep4.bin deep4.txt deep5.bin deep5.txt deep250.bin deep250.txt)

# In place: the output may be the input, and a failed conversion leaves it.
file(MAKE_DIRECTORY ${WORK_DIR}/inplace)
file(COPY_FILE ${WORK_DIR}/good.txt ${WORK_DIR}/inplace/form)
expect_run(0 "" ${WORK_DIR}/inplace/form ${WORK_DIR}/inplace/form)
file(READ ${WORK_DIR}/inplace/form converted HEX)
file(READ ${WORK_DIR}/good.bin expected HEX)
if(NOT converted STREQUAL expected)
  message(FATAL_ERROR "converting in place gave ${converted}, expected ${expected}")
endif()
expect_run(0 "" ${WORK_DIR}/inplace/form ${WORK_DIR}/inplace/form)
expect_content(${WORK_DIR}/inplace/form "${original}")
file(COPY_FILE ${WORK_DIR}/bad.txt ${WORK_DIR}/inplace/form)
file(READ ${WORK_DIR}/bad.txt bad_text)
expect_run(1 "line 3" ${WORK_DIR}/inplace/form ${WORK_DIR}/inplace/form)
expect_content(${WORK_DIR}/inplace/form "${bad_text}")
expect_files(${WORK_DIR}/inplace form)

# A write that fails halfway: past a file size limit of one block, the text
# of deep4.bin (160 kB) cannot be written. The old output stays, the
# temporary file is removed.
file(MAKE_DIRECTORY ${WORK_DIR}/halfway)
file(WRITE ${WORK_DIR}/halfway/out.txt "old")
expect_shell(1 "cannot write .*out.txt: File too large"
  "ulimit -f 1 && exec '${FORMCONV}' '${WORK_DIR}/bound/deep4.bin' '${WORK_DIR}/halfway/out.txt'")
expect_content(${WORK_DIR}/halfway/out.txt "old")
expect_files(${WORK_DIR}/halfway out.txt)

# A device is written in place, with the device's error.
if(EXISTS /dev/full)
  expect_run(1 "cannot write /dev/full: No space left on device" ${WORK_DIR}/good.txt /dev/full)
endif()

# A folder that cannot hold the temporary file: one whose path runs through
# a file, and one without write permission. The superuser may write
# anywhere, so it runs that case as nobody, when nobody can reach the files.
file(WRITE ${WORK_DIR}/plain "plain")
expect_run(1 "cannot write .*plain/out.txt: Not a directory" ${WORK_DIR}/good.txt ${WORK_DIR}/plain/out.txt)
file(MAKE_DIRECTORY ${WORK_DIR}/locked)
file(WRITE ${WORK_DIR}/locked/out.txt "old")
file(CHMOD ${WORK_DIR}/locked PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_user "")
if(uid STREQUAL "0")
  find_program(SETPRIV setpriv)
  if(SETPRIV)
    set(as_user ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups)
    execute_process(COMMAND ${as_user} ${FORMCONV} ${WORK_DIR}/good.txt /dev/null
      RESULT_VARIABLE reach OUTPUT_QUIET ERROR_QUIET)
    if(NOT reach STREQUAL "0")
      set(as_user "")
    endif()
  endif()
endif()
if(uid STREQUAL "0" AND NOT as_user)
  message(STATUS "skipped the locked folder: running as root and nobody cannot reach ${WORK_DIR}")
else()
  set(RUNNER ${as_user})
  expect_run(1 "cannot write .*locked/out.txt: Permission denied"
    ${WORK_DIR}/good.txt ${WORK_DIR}/locked/out.txt)
  set(RUNNER "")
  expect_content(${WORK_DIR}/locked/out.txt "old")
  expect_files(${WORK_DIR}/locked out.txt)
endif()
file(CHMOD ${WORK_DIR}/locked PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The memory bound: a conversion holds at most 3 times its input and 16 MiB
# for the program. Two inputs of the worst shapes just under the input
# limit convert within an address space of that size: a binary stream of
# one list of 64 million values of one byte (False), which becomes 640 MB of
# text, and a text whose one wide string of ASCII letters fills it, which
# the binary stream holds in twice its bytes. Under two thirds of that
# address space the second runs out of memory, and that is an error like
# the others: the old output stays and no temporary file is left. A small
# form converts under any of these caps. The sanitizers reserve terabytes
# of address space and cannot run under such a cap.
if(SANITIZED)
  message(STATUS "skipped the memory bound: a sanitizer build cannot run under ulimit -v")
else()
  set(mem ${WORK_DIR}/memory)
  file(MAKE_DIRECTORY ${mem})
  # 64 MiB less the bytes around the values: 14 for the stream, 26 for the
  # text.
  file(WRITE ${mem}/make.sh "
{ printf 'TPF0\\001A\\001A\\001P\\001'; head -c 67108850 /dev/zero | tr '\\000' '\\010'
  printf '\\000\\000\\000'; } > '${mem}/flat.bin'
{ printf \"object A: T\\n  P = W'\"; head -c 67108838 /dev/zero | tr '\\000' a
  printf \"'\\nend\\n\"; } > '${mem}/wide.txt'
")
  execute_process(COMMAND sh ${mem}/make.sh RESULT_VARIABLE made)
  file(REMOVE ${mem}/make.sh)
  foreach(input flat.bin wide.txt)
    file(SIZE ${mem}/${input} size)
    if(NOT made STREQUAL "0" OR NOT size EQUAL 67108864)
      message(FATAL_ERROR "could not make ${input} of 64 MiB: ${made}, ${size} bytes")
    endif()
  endforeach()
  math(EXPR bound "3 * 65536 + 16384")
  math(EXPR below "2 * 65536")
  set(cap "ulimit -v ${bound} && exec '${FORMCONV}'")
  expect_shell(0 "" "${cap} '${WORK_DIR}/good.txt' '${mem}/good.bin'")
  expect_shell(0 "" "${cap} '${mem}/flat.bin' '${mem}/flat.txt'")
  file(SIZE ${mem}/flat.txt size)
  if(NOT size GREATER 640000000)
    message(FATAL_ERROR "the text of flat.bin has only ${size} bytes")
  endif()
  file(REMOVE ${mem}/flat.txt ${mem}/flat.bin)
  expect_shell(0 "" "${cap} '${mem}/wide.txt' '${mem}/wide.bin'")
  file(SIZE ${mem}/wide.bin size)
  if(NOT size GREATER 134000000)
    message(FATAL_ERROR "the stream of wide.txt has only ${size} bytes")
  endif()
  file(WRITE ${mem}/wide.bin "old")
  set(cap "ulimit -v ${below} && exec '${FORMCONV}'")
  expect_shell(0 "" "${cap} '${WORK_DIR}/good.txt' '${mem}/good.bin'")
  expect_shell(1 "wide.txt: out of memory while converting"
    "${cap} '${mem}/wide.txt' '${mem}/wide.bin'")
  expect_content(${mem}/wide.bin "old")
  expect_files(${mem} good.bin wide.bin wide.txt)
  file(REMOVE_RECURSE ${mem})
endif()
