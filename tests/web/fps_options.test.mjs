// The frame-rate benchmark's command line (bench/web/fps.mjs): what it measures is what it was
// asked, and a mistake is refused instead of measured as something else.
//   node --test tests/web/fps_options.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parseFpsArgs } from '../../bench/web/fps_options.mjs';

test('options are read as given, in any order', () => {
  const cases = [
    [[], { scene: 'Main', seconds: 10, throttle: 1, quality: null, autoplay: false, at: [60, 300] }],
    [['NewHome', '5', '--quality', 'low'], { scene: 'NewHome', seconds: 5, quality: 'low' }],
    [['--throttle', '4', 'Main', '10', '--autoplay', '--at', '240'], { throttle: 4, autoplay: true, at: [240], seconds: 10 }],
    [['--at', '0,60,300', '--throttle', '6', '--autoplay'], { at: [0, 60, 300], throttle: 6 }],
    [['--throttle', '2.5', '--site', '/tmp/a site', '--profile', 'p.cpuprofile'], { throttle: 2.5, site: '/tmp/a site', profile: 'p.cpuprofile' }],
  ];
  for (const [argv, want] of cases) {
    const got = parseFpsArgs(argv);
    for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k], v, `${argv.join(' ')}: ${k}`);
  }
});

test('mistakes are refused, naming what was wrong', () => {
  const cases = [
    [['--throttle'], /--throttle needs a value/],
    [['--throttle', 'four'], /--throttle takes a rate of 1 or more/],
    [['--throttle', '0.5'], /--throttle takes a rate/],
    [['--throttle', 'Infinity'], /--throttle takes a rate/],
    [['--throttle', '--autoplay'], /--throttle takes a rate/],
    [['--throtle', '4'], /unknown option --throtle/],
    [['--quality', 'ultra'], /--quality takes low, medium, high, auto/],
    [['--at', '60,,300'], /--at takes seconds/],
    [['--at', '-5'], /--at takes seconds/],
    [['Main', '0'], /SECONDS takes a number of seconds above 0/],
    [['Main', '10', 'extra'], /one scene and one number of seconds at most/],
  ];
  for (const [argv, message] of cases) assert.throws(() => parseFpsArgs(argv), message, argv.join(' '));
});
