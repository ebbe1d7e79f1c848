# The README as a page of the site: cmark's HTML inside a page of our own.
#   cmake -DCMARK=... -DREADME=.../README.md -DOUT=.../documentation.html -P documentation.cmake
execute_process(COMMAND ${CMARK} --unsafe ${README} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not read ${README}")
endif()
file(WRITE ${OUT} "<!doctype html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>Tarot and its rich-text engine: documentation</title>
<style>
body { max-width: 52rem; margin: 2rem auto; padding: 0 1rem; font: 16px/1.5 Georgia, serif; color: #222; }
pre, code { font-family: monospace; background: #f3f1ec; }
pre { padding: .6rem; overflow-x: auto; }
table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: .2rem .5rem; }
img { max-width: 100%; height: auto; }
</style>
</head>
<body>
${body}</body>
</html>
")
