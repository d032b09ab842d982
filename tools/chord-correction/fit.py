#!/usr/bin/env python3
"""Fits the correction of the chord tracker's triad scores (source/analysis/ChordCorrection.h)
to rendered band songs with known chords, and writes its weights.

    tools/chord-correction/fit.py OUT.h TRAIN.f32 [TRAIN.f32 ...] [--check CHECK.f32 ...]

Each .f32 file is written by build/tests/eval/ardix_chord_features for one chord test set (see
README.md here). The network, once per root: 36 inputs (chroma, bass, upper, turned so that the
root comes first) -> 32 units (softClip) -> 2 outputs (that root's major and minor triad). It is
fitted as a correction: the logits of the 24 chords are `scale` times the tracker's scores plus
the outputs, and their softmax is fitted to the chord sounding in each analysis from 0.15 s after
it began, by Adam from a fixed seed, so the same files give the same weights. The header gets
the outputs in score units (divided by `scale`). Needs python3-numpy."""
import sys
import numpy as np

HIDDEN, EPOCHS, BATCH, RATE, SINCE = 32, 20, 4096, 0.01, 0.15

def load(paths):
    records = np.concatenate([np.fromfile(p, dtype=np.float32).reshape(-1, 63) for p in paths])
    keep = (records[:, 1] >= 0) & (records[:, 2] >= SINCE)
    records = records[keep]
    inputs = np.zeros((len(records), 12, 36), np.float32)
    for root in range(12):
        for block in range(3):
            part = records[:, 3 + 12 * block:15 + 12 * block]
            inputs[:, root, 12 * block:12 * block + 12] = np.roll(part, -root, axis=1)
    return inputs, records[:, 39:63], records[:, 1].astype(np.int64)

def soft_clip(z):
    x = np.clip(z, -3.0, 3.0)
    return x * (27.0 + x * x) / (27.0 + 9.0 * x * x)

def soft_clip_slope(z):
    x = np.clip(z, -3.0, 3.0)
    d = 27.0 + 9.0 * x * x
    slope = ((27.0 + 3.0 * x * x) * d - x * (27.0 + x * x) * 18.0 * x) / (d * d)
    return np.where(np.abs(z) < 3.0, slope, 0.0)

def forward(params, inputs, scores):
    w1, b1, w2, b2, scale = params
    z = inputs @ w1 + b1
    a = soft_clip(z)
    outputs = (a @ w2 + b2).transpose(0, 2, 1).reshape(len(inputs), 24)   # majors, then minors
    return z, a, scale[0] * scores + outputs

def accuracy(params, inputs, scores, truth):
    return float((forward(params, inputs, scores)[2].argmax(1) == truth).mean())

def fit(inputs, scores, truth):
    rng = np.random.default_rng(1)
    params = [rng.normal(0.0, 0.2, (36, HIDDEN)).astype(np.float32), np.zeros(HIDDEN, np.float32),
              np.zeros((HIDDEN, 2), np.float32), np.zeros(2, np.float32), np.array([20.0], np.float32)]
    first, second = [np.zeros_like(p) for p in params], [np.zeros_like(p) for p in params]
    step = 0
    for epoch in range(EPOCHS):
        order = rng.permutation(len(truth))
        for start in range(0, len(truth), BATCH):
            pick = order[start:start + BATCH]
            x, s, y = inputs[pick], scores[pick], truth[pick]
            z, a, logits = forward(params, x, s)
            p = np.exp(logits - logits.max(1, keepdims=True))
            p /= p.sum(1, keepdims=True)
            p[np.arange(len(y)), y] -= 1.0
            p /= len(y)
            g_out = p.reshape(len(y), 2, 12).transpose(0, 2, 1)
            g_z = (g_out @ params[2].T) * soft_clip_slope(z)
            grads = [np.einsum('nri,nrh->ih', x, g_z), g_z.sum((0, 1)), np.einsum('nrh,nro->ho', a, g_out),
                     g_out.sum((0, 1)), np.array([(p * s).sum()], np.float32)]
            step += 1
            for q, g, m, v in zip(params, grads, first, second):
                m *= 0.9; m += 0.1 * g
                v *= 0.999; v += 0.001 * g * g
                q -= (RATE * (m / (1 - 0.9 ** step)) / (np.sqrt(v / (1 - 0.999 ** step)) + 1e-8)).astype(np.float32)
        print('epoch %d: %.3f of the analyses right' % (epoch + 1, accuracy(params, inputs[:60000], scores[:60000], truth[:60000])), flush=True)
    return params

def table(values, indent):
    """The values as C++ floats, eight to a line."""
    rows = [', '.join('%.7gf' % v for v in values[k:k + 8]) for k in range(0, len(values), 8)]
    return (',\n' + indent).join(rows)

def sets_of(paths):
    return ', '.join(p.split('/')[-1] for p in paths)

def write(path, params, sources):
    w1, b1, w2, b2, scale = params
    lines = ['#pragma once', '', '// clang-format off',
             '// Written by tools/chord-correction/fit.py from the features of ' + sources + ': do not edit.', '',
             'namespace merok::chords::correction', '{', '',
             'constexpr int hidden = %d;' % HIDDEN, '',
             '// By input (the chroma, the bass, the upper chroma, each from the root up), then unit.',
             'constexpr float inputWeights[36][hidden] = {']
    lines += ['    { %s },' % table(row, '      ') for row in w1]
    lines += ['};', '', 'constexpr float hiddenBias[hidden] = {', '    %s' % table(b1, '    '), '};', '',
              '// By unit, then the major and the minor triad.', 'constexpr float outputWeights[hidden][2] = {']
    lines += ['    { %s },' % table(row, '') for row in w2]
    lines += ['};', '', 'constexpr float outputBias[2] = { %s };' % table(b2, ''), '',
              '// The outputs were fitted beside %.4g times the scores.' % scale[0],
              'constexpr float scoreUnitsPerOutput = %.7gf;' % (1.0 / scale[0]), '',
              '} // namespace merok::chords::correction', '// clang-format on', '']
    open(path, 'w').write('\n'.join(lines))

def main():
    args = sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    out, rest = args[0], args[1:]
    train = rest[:rest.index('--check')] if '--check' in rest else rest
    check = rest[rest.index('--check') + 1:] if '--check' in rest else []
    inputs, scores, truth = load(train)
    print('%d analyses; the scores alone name %.3f of them' % (len(truth), float((scores.argmax(1) == truth).mean())))
    params = fit(inputs, scores, truth)
    if check:
        ci, cs, ct = load(check)
        print('check sets: the scores alone %.3f, corrected %.3f' % (float((cs.argmax(1) == ct).mean()), accuracy(params, ci, cs, ct)))
    write(out, params, sets_of(train))

if __name__ == '__main__':
    main()
