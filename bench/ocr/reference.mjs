// The reference pipeline for the OCR benchmark: @gutenye/ocr-node on the given models; prints the text
// lines in its own order, one per line. Copied next to the package's node_modules by install-reference.sh.
import Ocr from '@gutenye/ocr-node'

const [image, detectionPath, recognitionPath, dictionaryPath] = process.argv.slice(2)
const ocr = await Ocr.create({ models: { detectionPath, recognitionPath, dictionaryPath } })
const lines = await ocr.detect(image)
process.stdout.write(lines.map((line) => line.text).join('\n') + '\n')
