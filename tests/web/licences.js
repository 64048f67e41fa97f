// The licence texts the web kit and the pages carry: for each of the kit's share/doc/drawkit
// files, words its text must hold (compared as words, however laid out). The kit's own licence,
// then others' works a page holds: stb in the kit, the libraries it draws with, the font, and
// emscripten's C library (musl's code with its own) and runtime.
'use strict';
const fs = require('fs');
const path = require('path');

const kitLicence = fs.readFileSync(path.join(__dirname, '../../LICENSE'), 'utf8');
const licences = {
  'LICENSE': [kitLicence.replace(/\s+/g, ' ').trim()],
  'stb.txt': ['stb_image and stb_image_write', 'ALTERNATIVE A - MIT License Copyright (c) 2017 Sean Barrett',
              'ALTERNATIVE B - Public Domain'],
  'cairo.txt': ['Cairo is free software.', 'GNU LESSER GENERAL PUBLIC LICENSE Version 2.1',
                'MOZILLA PUBLIC LICENSE Version 1.1'],
  'pixman.txt': ['Copyright 1987, 1988, 1989 Digital Equipment Corporation', 'Permission is hereby granted, free of charge'],
  'freetype.txt': ['FREETYPE LICENSES', 'The FreeType Project LICENSE', 'GNU GENERAL PUBLIC LICENSE Version 2'],
  'dejavu.txt': ['Copyright (c) 2003 by Bitstream, Inc.', 'License: bitstream-vera'],
  'musl.txt': ['musl as a whole is licensed under the following standard MIT license', 'Rich Felker, et al.',
               'The smoothsort implementation (src/stdlib/qsort.c)'],
  'emscripten.txt': ['The Emscripten Authors', 'MIT License Permission is hereby granted',
                     'University of Illinois/NCSA Open Source License',
                     'Redistributions in binary form must reproduce the above copyright notice'],
};

// The words of licences[file] that text lacks.
function missing(text, file) {
  const words = text.replace(/\s+/g, ' ');
  return licences[file].filter(w => !words.includes(w));
}

module.exports = {licences, missing};
