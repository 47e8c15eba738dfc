// The command line of bench/web/fps.mjs, apart from the page so that tests/web can check it.
// A mistyped option is refused rather than taken for the scene's name, and a throttle rate that
// is not a number of 1 or more is refused rather than quietly measured unthrottled.
export const qualities = ['low', 'medium', 'high', 'auto'];

const number = (name, text, ok) => {
  const n = Number(text);
  if (text === undefined || text === '' || !Number.isFinite(n) || !ok(n)) throw new Error(`${name} takes ${ok.what}, not ${JSON.stringify(text)}`);
  return n;
};
const atLeastOne = Object.assign((n) => n >= 1, { what: 'a rate of 1 or more' });
const positive = Object.assign((n) => n > 0, { what: 'a number of seconds above 0' });
const notNegative = Object.assign((n) => n >= 0, { what: 'seconds of 0 or more, separated by commas' });

export function parseFpsArgs(argv) {
  const positional = [];
  const o = { autoplay: false, quality: null, throttle: 1, at: [60, 300], site: null, profile: null };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--autoplay') o.autoplay = true;
    else if (a === '--quality') {
      o.quality = value();
      if (!qualities.includes(o.quality)) throw new Error(`--quality takes ${qualities.join(', ')}, not ${JSON.stringify(o.quality)}`);
    } else if (a === '--throttle') o.throttle = number('--throttle', value(), atLeastOne);
    else if (a === '--at') o.at = value().split(',').map((s) => number('--at', s, notNegative));
    else if (a === '--site') o.site = value();
    else if (a === '--profile') o.profile = value();
    else if (a.startsWith('-')) throw new Error(`unknown option ${a}`);
    else positional.push(a);
  }
  if (positional.length > 2) throw new Error(`one scene and one number of seconds at most, not ${positional.join(' ')}`);
  o.scene = positional[0] ?? 'Main';
  o.seconds = number('SECONDS', positional[1] ?? '10', positive);
  return o;
}
