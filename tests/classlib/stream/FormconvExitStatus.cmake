# Runs formconv on good input, on bad input of both forms and with a wrong
# command line, and checks each exit status and message.
#   cmake -DFORMCONV=path -DWORK_DIR=dir -P FormconvExitStatus.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(expect_run expected_status expected_message)
  execute_process(COMMAND ${FORMCONV} ${ARGN}
    RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT status STREQUAL "${expected_status}")
    message(FATAL_ERROR "formconv ${ARGN}: exit status ${status}, expected ${expected_status}; stderr: ${err}")
  endif()
  if(NOT expected_message STREQUAL "" AND NOT err MATCHES "${expected_message}")
    message(FATAL_ERROR "formconv ${ARGN}: stderr '${err}' lacks '${expected_message}'")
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
